// Regpoke as a process on a simulated board, driven through a pipe: every
// answer goes in as a line of standard input, and the board's access log
// tells which register requests reached the logic. Another process (the
// simboard tool) changes the same board while Regpoke watches it.

#include "ProcessTestSupport.h"
#include "testsupport/BoardProfile.h"
#include "testsupport/SimBoardTest.h"

#include "testsupport/Process.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testsupport::SimAccess_t;
using testsupport::cSimBoard;
using testsupport::cProcess;
using testsupport::Millis;

namespace {

const std::string kMenu = "0: Exit\n1: Read Register:\n2: Write Register: \n";

class RegpokeProcessTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        cSimBoardTest::SetUp();
        MakeBoard(testsupport::MainProfile("", R"({"16": "0xffff8000"})"));
    }

    bool StartRegpoke(cProcess& p)
    {
        cProcess::Options options;
        options.env = {"UNIT_SIM=1"};
        options.stdinPipe = true;
        return p.Start({REGPOKE_EXE}, options);
    }

    // Another program of the same board.
    void Simboard(const std::vector<std::string>& args)
    {
        cProcess tool;
        std::vector<std::string> argv{SIMBOARD_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_TRUE(tool.Start(argv)) << tool.StartError();
        auto status = tool.WaitExit(Millis(5000));
        ASSERT_TRUE(status && status->CleanExit()) << tool.Describe();
    }

};

struct PipeCase {
    const char* name;
    std::function<void(cSimBoard&)> setup;
    std::string input;
    std::vector<std::string> stdoutHas;
    std::vector<std::string> stdoutLacks;
    std::vector<std::string> stderrHas;
    std::vector<SimAccess_t> requests; // every register request, in order
    int exitCode;
};

const std::string kBadDecimal = "Invalid input: expected a decimal number";

// Register 1 holds the logic's version (0x24031500 on the default board) and
// register 16 was preset to 0xffff8000. In every row the tool reads its
// input to the end (or to choice 0), so it is still there when the whole
// input is written after its start; a tool that ends before it reads a
// line is tested on its own below.
const PipeCase kPipeCases[] = {
    {"single read at address 1: one line, no count asked", nullptr, "1\n1\n0\n",
     {kMenu + "\nEnter Register addr. \nreg 0x1 data:0x24031500 : 16 bit signed[0-15] 5376, 16 bit signed[16-32] 9219 "
              "\n\n" + kMenu},
     {"Enter no. of registers"}, {}, {R(1, 0x24031500)}, 0},
    {"halves are signed: all high bits set, only bit 15 in the low half", nullptr, "1\n16\n1\n\n0\n",
     {"reg 0x10 data:0xffff8000 : 16 bit signed[0-15] -32768, 16 bit signed[16-32] -1 \n"}, {}, {},
     {R(16, 0xffff8000)}, 0},
    {"write then read back", nullptr, "2\n20\nDEADBEEF\n1\n20\n1\n\n0\n",
     {"Enter Register no. Enter 4 byte data in hex format: Writing 0xdeadbeef data on register_no 20\nWrite Successful\n",
      "reg 0x14 data:0xdeadbeef : 16 bit signed[0-15] -16657, 16 bit signed[16-32] -8531 \n"},
     {}, {}, {W(20, 0xdeadbeef), R(20, 0xdeadbeef)}, 0},
    {"invalid choice shows the menu again", nullptr, "7\n0\n", {kMenu + "Invalid Choice\n" + kMenu}, {}, {}, {}, 0},
    {"bad input is reported and reaches no register", nullptr,
     "abc\n1\n12x\n1\n16\n0\n1\n2147483647\n2\n1\n16\n1025\n2\n5\nnothex\n2\n-3\n" + std::string(300, '7') + "\n0\n",
     {kBadDecimal + " from -2147483648 to 2147483647.\n", kBadDecimal + " from 0 to 2147483647.\n",
      kBadDecimal + " from 1 to 1024.\n", kBadDecimal + " from 1 to 1.\n",
      "Invalid input: expected a hexadecimal number of at most 8 digits.\n"},
     {"reg 0x", "Writing"}, {}, {}, 0},
    {"end of input at a prompt ends the tool", nullptr, "1\n16\n", {"Enter no. of registers to read. "}, {"reg 0x"},
     {}, {}, 0},
    {"end of input during a block read ends it after one pass", nullptr, "1\n16\n2\n",
     {"reg 0x10 data:0xffff8000", "reg 0x11 data:0x00000000"}, {}, {}, {R(16, 0xffff8000), R(17, 0)}, 0},
    {"a failed read is the exit status", [](cSimBoard& b) { EXPECT_TRUE(b.Fault("/dev/zynq_fpga", -1, 16, 1, 1, 5)); },
     "1\n16\n1\n\n0\n", {}, {"reg 0x10"}, {"error in ioctl: Input/output error\n"}, {R(16, 0, 5)}, 255},
    {"a later success clears it", [](cSimBoard& b) { EXPECT_TRUE(b.Fault("/dev/zynq_fpga", -1, 16, 1, 1, 5)); },
     "1\n16\n1\n\n1\n1\n0\n", {"reg 0x1 data:0x24031500"}, {}, {"error in ioctl: Input/output error\n"},
     {R(16, 0, 5), R(1, 0x24031500)}, 0},
    {"a failed write is reported, not called successful",
     [](cSimBoard& b) { EXPECT_TRUE(b.Fault("/dev/zynq_fpga", -1, 20, 2, 1, 5)); }, "2\n20\n1\n0\n",
     {"Writing 0x00000001 data on register_no 20\n"}, {"Write Successful"}, {"Error in write ioctl: Input/output error\n"},
     {W(20, 1, 5)}, 255},
};

TEST_F(RegpokeProcessTest, AnswersThroughAPipe)
{
    for (const PipeCase& c : kPipeCases) {
        SCOPED_TRACE(c.name);
        mBoard.Image().ClearFaults();
        if (c.setup)
            c.setup(mBoard);
        const uint64_t since = mBoard.Image().NextSeq();
        cProcess p;
        ASSERT_TRUE(StartRegpoke(p)) << p.StartError();
        ASSERT_TRUE(p.WriteStdin(c.input));
        p.CloseStdin();
        auto status = p.WaitExit(Millis(10000));
        ASSERT_TRUE(status && status->exited) << p.Describe();
        EXPECT_EQ(status->code, c.exitCode) << p.Describe();
        for (const std::string& text : c.stdoutHas)
            EXPECT_NE(p.Stdout().find(text), std::string::npos) << "missing: " << text << "\n" << p.Describe();
        for (const std::string& text : c.stdoutLacks)
            EXPECT_EQ(p.Stdout().find(text), std::string::npos) << "unexpected: " << text << "\n" << p.Describe();
        for (const std::string& text : c.stderrHas)
            EXPECT_NE(p.Stderr().find(text), std::string::npos) << "missing: " << text << "\n" << p.Describe();
        EXPECT_EQ(mBoard.RegisterOps(since), c.requests);
    }
}

// Without the register driver the tool ends at once, before it reads a
// line: it shows no menu and waits for nothing, and nothing typed can reach
// it (it may be gone before anything is typed, so nothing is).
TEST_F(RegpokeProcessTest, WithoutTheRegisterDriverItEndsBeforeAskingAnything)
{
    mBoard.SetAbsent("/dev/zynq_fpga", -1, true);
    cProcess p;
    ASSERT_TRUE(StartRegpoke(p)) << p.StartError();
    const auto status = p.WaitExit(Millis(10000));
    ASSERT_TRUE(status && status->exited) << p.Describe();
    EXPECT_EQ(status->code, 255) << p.Describe();
    EXPECT_NE(p.Stderr().find("Error in opening device: No such file or directory\n"), std::string::npos)
        << p.Describe();
    EXPECT_EQ(p.Stdout().find("0: Exit"), std::string::npos) << p.Describe();
    EXPECT_TRUE(mBoard.RegisterOps().empty());
}

// A block read is read again every second until a line arrives; meanwhile
// another program writes one of the watched registers.
TEST_F(RegpokeProcessTest, BlockReadRefreshesUntilALineArrives)
{
    cProcess p;
    ASSERT_TRUE(StartRegpoke(p)) << p.StartError();
    const uint64_t since = mBoard.Image().NextSeq();
    ASSERT_TRUE(p.WriteStdin("1\n16\n4\n"));
    ASSERT_TRUE(p.WaitForOutput("reg 0x13 data:0x00000000", Millis(5000), cProcess::Stream::Stdout)) << p.Describe();
    EXPECT_NE(p.Stdout().find("reg 0x10 data:0xffff8000 : 16 bit signed[0-15] -32768, 16 bit signed[16-32] -1 \n"
                              "reg 0x11 data:0x00000000 : 16 bit signed[0-15] 0, 16 bit signed[16-32] 0 \n"
                              "reg 0x12 data:0x00000000 : 16 bit signed[0-15] 0, 16 bit signed[16-32] 0 \n"
                              "reg 0x13 data:0x00000000 : 16 bit signed[0-15] 0, 16 bit signed[16-32] 0 \n\n"),
              std::string::npos)
        << p.Describe();

    Simboard({"write", "fpga", "17", "0x7fff0001"});
    ASSERT_TRUE(p.WaitForOutput("reg 0x11 data:0x7fff0001 : 16 bit signed[0-15] 1, 16 bit signed[16-32] 32767 \n",
                                Millis(5000), cProcess::Stream::Stdout))
        << p.Describe();

    // Passes come about a second apart: each reads registers 16 to 19 in order.
    std::vector<SimAccess_t> reads;
    for (const SimAccess_t& op : mBoard.RegisterOps(since))
        if (op.op == 'R')
            reads.push_back(op);
    ASSERT_GE(reads.size(), 8u);
    for (size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(reads[i].map, 16 + i % 4) << i;
    for (size_t i = 4; i + 3 < reads.size(); i += 4) {
        const uint64_t gap = reads[i].timeNs - reads[i - 4].timeNs;
        EXPECT_GE(gap, 1000000000ull) << "pass " << i / 4;
        EXPECT_LT(gap, 3000000000ull) << "pass " << i / 4; // a loaded machine may be late
    }

    // A line ends the watch at once and the menu comes back.
    const size_t menus = Occurrences(p.Stdout(), kMenu);
    ASSERT_TRUE(p.WriteStdin("\n"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Occurrences(p.Stdout(), kMenu) == menus + 1; }, Millis(3000)))
        << p.Describe();
    const size_t requests = mBoard.RegisterOps(since).size();
    ASSERT_TRUE(p.WriteStdin("0\n"));
    auto status = p.WaitExit(Millis(5000));
    ASSERT_TRUE(status && status->CleanExit()) << p.Describe();
    EXPECT_EQ(mBoard.RegisterOps(since).size(), requests) << "no pass after the line";
}

} // namespace
