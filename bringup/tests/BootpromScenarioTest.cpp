// Bootprom as a process, in the network sandbox, each row on a simulated
// main board of its own: the hardware-information file's bytes, the `ip`
// call the board's command runner recorded, the LCD driver's register
// writes, the option card's power-down pulse and the logic's register
// requests, as the board's access log holds them. The rows run at the same
// time (each run holds the board for about ten seconds of real waits).
// Afterwards two other programs read the board Bootprom left behind.

#include "NetworkUtils.h"
#include "testsupport/BoardProfile.h"
#include "testsupport/SimBoard.h"

#include "SimImageLayout.h"
#include "ProcessTestSupport.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::SimAccess_t;
using testsupport::cSimBoard;
using testsupport::cProcess;
using testsupport::Millis;

namespace {

// Has to be the address GiveEth0 sets: the row whose identity carries this MAC expects no `ip`
// call, while the rows with another unicast MAC expect one. ReadBack's probe output repeats it as
// a literal.
constexpr const char* kEth0Mac = "02:00:00:10:00:01";
// Register 0x30 with bit 21 set, GLBL_R2GMII (12) with bit 31 clear.
constexpr const char* kRegisters = R"({"48": "0x00200001", "12": "0x00001234"})";
// In nanoseconds, the unit of timeNs in the access log.
constexpr uint64_t kSecond = 1000000000ull;

// Pastes its arguments into the JSON unescaped: boards must be a complete array, and counters must
// bring its own leading comma because it follows the array directly. A name with quotes or
// backslashes therefore has to arrive already escaped.
std::string Identity(const std::string& mac, const std::string& boards, const std::string& counters = "")
{
    return R"({"serial":"100001","managementMac":")" + mac + R"(","boards":)" + boards + counters + "}";
}

// The two boards whose qpn is "Empty" must not show up in the hardware-information file, but
// ReadBack's probe lists all four, the trailing spaces of the last name included.
const std::string kMakersBoards =
    R"([{"name":"Motherboard","qpn":"604283","artRev":"A","assyRev":"1"},)"
    R"({"name":"LCD Adapter","qpn":"604217","artRev":"B","assyRev":"3"},)"
    R"({"name":"Ovrel Option Card","qpn":"Empty"},{"name":"Reserved   ","qpn":"Empty"}])";
// The PcbInfo value for rows where no identity can be read; those rows also expect an empty MAC
// and BootId 255.
const std::string kDefaultBoardFile = R"({"Motherboard":{"QPN":"604283","AssyRev":"1","ArtRev":"A"}})";

// Selects the arguments Start passes and the path CheckFile then looks at. With Two, neither given
// path may be written and the document is expected at the default path, as if no argument had been
// given.
enum class Args { DefaultPath, OwnPath, Two, MissingFolder };

// The rows fill the fields by position, so a new field has to go into every row at the same place.
// Runs keep a pointer to their row, which works because the table is static.
struct Scenario {
    const char* name;
    std::string identity; // empty: a blank EEPROM
    // Null leaves the profile as MainProfile built it.
    std::function<std::string(const std::string&)> profile; // edits the profile
    // Runs after the board is created and before Bootprom starts, so absent devices and faults are
    // in place from the first access.
    std::function<void(cSimBoard&)> setup;
    Args args;
    int exitCode;
    // nullopt demands that nothing exists at the path, and also skips the check for the logged
    // document.
    std::optional<std::string> file;
    std::vector<std::pair<std::string, int>> commands; // recorded `ip` calls and their status
    bool lcd;   // the LCD driver chip took its five writes
    bool pulse; // the option card's power-down line went low for 5 s
    // Failed requests are listed too: R(0x30, 0, 5) is a read that ended with error 5.
    std::vector<SimAccess_t> logic; // every register request, in order
    // Looked for one by one, without regard to their order.
    std::vector<std::string> logTexts;
    std::vector<std::string> stderrTexts; // in this order
};

// 0x30: bit 21 cleared, bit 4 set; GLBL_R2GMII: bit 31 set, 5 s, cleared.
const std::vector<SimAccess_t> kLogic{R(0x30, 0x00200001), W(0x30, 0x00000011), R(12, 0x00001234),
                                  W(12, 0x80001234),   W(12, 0x00001234),   R(12, 0x00001234)};

// The rows copy kRegisters' neighbours such as kMakersBoards, kDefaultBoardFile and kLogic while
// being initialized. These are built at run time in order of definition, so they have to stay
// above the table.
const Scenario kScenarios[] = {
    {"blank EEPROM", "", nullptr, nullptr, Args::DefaultPath, 0,
     R"({"ManagementMac":"","PcbInfo":)" + kDefaultBoardFile + R"(,"BootId":255})", {}, true, true, kLogic,
     {"\"Prom is not valid.\""}, {}},
    {"valid identity, the interface has its MAC already",
     Identity(kEth0Mac, kMakersBoards, R"(,"failedBootCount":2,"totalBootCount":300,"bootStatus":7)"), nullptr,
     nullptr, Args::OwnPath, 0,
     R"({"ManagementMac":"02:00:00:10:00:01","PcbInfo":{"Motherboard":{"QPN":"604283","AssyRev":"1","ArtRev":"A"},)"
     R"("LCD Adapter":{"QPN":"604217","AssyRev":"3","ArtRev":"B"}},"BootId":7})",
     {}, true, true, kLogic,
     {"\"BootCount = 2 TotalBootCount = 300 BootId = 7\"", "\"Mac Address of interface same as in eeprom \""},
     {}},
    {"different MAC, no board of the maker's, two arguments",
     Identity("02:00:00:10:00:02", R"([{"name":"Motherboard","qpn":"504283"},{"name":"LCD Adapter","qpn":"60"}])"),
     nullptr, nullptr, Args::Two, 0, R"({"ManagementMac":"02:00:00:10:00:02","PcbInfo":{},"BootId":0})",
     {{"ip link set eth0 address 02:00:00:10:00:02", 0}}, true, true, kLogic,
     {"\"Invalid number of arguments 2.\"", "\"Executed command = ip link set eth0 address (protected).\""}, {}},
    {"missing register driver, failing ip, a name to escape",
     Identity("02:00:00:10:00:03", R"([{"name":"Main \"B\" \\ 1","qpn":"604283","artRev":"C","assyRev":"4"}])"),
     nullptr,
     [](cSimBoard& b) {
         // Without the device no register request can be logged, hence the empty logic list. The
         // `ip` fault gives status 5, which comes back in the recorded command and in the logged
         // text, while the exit code stays 0.
         b.SetAbsent("/dev/zynq_fpga", -1, true);
         EXPECT_TRUE(b.Fault("cmd:ip", -1, -1, SimFault_Any, 1, 5));
     },
     Args::DefaultPath, 0,
     R"({"ManagementMac":"02:00:00:10:00:03","PcbInfo":{"Main \"B\" \\ 1":{"QPN":"604283","AssyRev":"4","ArtRev":"C"}},"BootId":0})",
     {{"ip link set eth0 address 02:00:00:10:00:03", 5}}, true, true, {},
     {"\"Command 'ip link set eth0 address (protected)' failed with exit status 5.\""},
     {"Error in opening device: No such file or directory\n"}},
    {"multicast MAC is not applied", Identity("01:00:5e:00:00:01", kMakersBoards), nullptr, nullptr,
     Args::DefaultPath, 0,
     R"({"ManagementMac":"01:00:5e:00:00:01","PcbInfo":{"Motherboard":{"QPN":"604283","AssyRev":"1","ArtRev":"A"},)"
     R"("LCD Adapter":{"QPN":"604217","AssyRev":"3","ArtRev":"B"}},"BootId":0})",
     {}, true, true, kLogic, {"\"Management MAC is not a unicast address; eth0 keeps its address.\""},
     {}},
    {"no EEPROM object: its address is a kernel driver's", Identity(kEth0Mac, kMakersBoards),
     [](const std::string& p) { return testsupport::WithDeviceConfig(p, "/dev/i2c-0", -1, R"({"kernelBound":[84]})"); },
     nullptr, Args::DefaultPath, 0, R"({"ManagementMac":"","PcbInfo":)" + kDefaultBoardFile + R"(,"BootId":255})", {},
     true, true, kLogic, {"\"Error in creating Prom instance.\""}, {}},
    {"missing I2C buses", Identity(kEth0Mac, kMakersBoards), nullptr,
     [](cSimBoard& b) {
         // With buses 0 to 5 all gone Bootprom gives up early: exit status 255, no file, no
         // command, no LCD set-up, no pulse and no register request.
         for (int bus = 0; bus < 6; ++bus)
             b.SetAbsent("/dev/i2c-" + std::to_string(bus), -1, true);
     },
     Args::DefaultPath, 255, std::nullopt, {}, false, false, {}, {"\"Error in InitializeDeviceManager.\""}, {}},
    {"failures on the way do not stop the sequence", Identity(kEth0Mac, kMakersBoards), nullptr,
     [](cSimBoard& b) {
         // The five LCD writes fail, one standard-error line each, but the pulse still follows.
         // Each failed register read must also suppress the writes that depend on it, so just two
         // of the six usual requests remain.
         b.SetAbsent("/dev/i2c-5", 0x0c, true);
         EXPECT_TRUE(b.Fault("/dev/zynq_fpga", -1, 0x30, SimFault_Read, 1, 5));
         EXPECT_TRUE(b.Fault("/dev/zynq_fpga", -1, 12, SimFault_Read, 1, 5));
     },
     Args::MissingFolder, 0, std::nullopt, {}, false, true, {R(0x30, 0, 5), R(12, 0, 5)},
     {"\"Error in writing HwInfo to file .\"", "\"Error while opening File "},
     {"Write to lcd driver addr 0x 0 failed\n", "Write to lcd driver addr 0x 2 failed\n",
      "Write to lcd driver addr 0x 4 failed\n", "Write to lcd driver addr 0x 5 failed\n",
      "Write to lcd driver addr 0x 6 failed\n", "error in ioctl: Input/output error\n",
      "error in ioctl: Input/output error\n"}},
};

// One row's run: its own run root, board, log sink and Bootprom.
struct cRun {
    // Members are destroyed in reverse order, so the process, the sink and the board go before the
    // run root they live in. Keep root ahead of them.
    const Scenario* scenario = nullptr;
    std::unique_ptr<testsupport::cTestRunRoot> root;
    cSimBoard board;
    testsupport::cFakeLogSink sink;
    cProcess bootprom;
    std::string file;
};

// The hardware-information document as the log shows it: a management MAC
// (deciphered EEPROM content) masked.
std::string MaskedMac(const std::string& document)
{
    // The document must contain this key, because a failed find is not caught here. In
    // {"ManagementMac":"02:00:00:10:00:01",... the key starts at 1 and is 17 characters long, so
    // from is 18, to is 35, and the 17 characters between them are replaced. An empty MAC gives to
    // == from and stays unmasked.
    const std::string key = "\"ManagementMac\":\"";
    const size_t from = document.find(key) + key.size();
    const size_t to = document.find('"', from);
    if (to == from)
        return document;
    return document.substr(0, from) + "(protected)" + document.substr(to);
}

// A file that cannot be opened yields an empty string, so callers check separately that it exists.
std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps the order but drops reads and refused writes. A chip that is absent thus yields an empty
// list even though Bootprom tried to write to it.
std::vector<SimAccess_t> Writes(const std::vector<SimAccess_t>& messages)
{
    std::vector<SimAccess_t> out;
    for (const SimAccess_t& m : messages)
        if (m.op == 'W' && m.result == 0)
            out.push_back(m);
    return out;
}

class BootpromScenarioTest : public ::testing::Test
{
protected:
    // Needed because a vector does not promise the order in which its destructor destroys the
    // elements.
    void TearDown() override
    {
        // Run roots restore UNIT_ROOT as they found it: last made, first gone.
        while (!mRuns.empty())
            mRuns.pop_back();
    }

    // An eth0 that is already there is not changed; the last comparison then fails unless it
    // happens to have the wanted address. A new one is made as a veth pair, which needs a peer
    // name as well.
    void GiveEth0(const char* mac)
    {
        // Room for 17 characters and the terminating zero.
        char present[18] = {};
        // A non-zero return means the address could not be read, taken here as no eth0 yet.
        if (GetMacStringFromIoctl(present, "eth0")) {
            cProcess ip;
            ASSERT_TRUE(ip.Start({"ip", "link", "add", "eth0", "address", mac, "type", "veth", "peer", "name", "eth0p"}))
                << ip.StartError();
            auto status = ip.WaitExit(Millis(5000));
            ASSERT_TRUE(status && status->CleanExit()) << ip.Describe();
            ASSERT_FALSE(GetMacStringFromIoctl(present, "eth0"));
        }
        ASSERT_STREQ(present, mac);
    }

    // Only launches the row and returns; Check waits for it later. The order matters: the root
    // gives the board its path, the board must exist before setup changes it, and the sink must
    // listen before Bootprom logs its first line.
    void Start(const Scenario& s)
    {
        // Joins mRuns only at the very end. If an assertion returns earlier, the run is destroyed
        // here, still before the older ones, so the order TearDown relies on holds.
        auto run = std::make_unique<cRun>();
        run->scenario = &s;
        run->root = std::make_unique<testsupport::cTestRunRoot>(); // UNIT_ROOT names it now
        ASSERT_TRUE(run->root->Ok()) << run->root->Error();
        const std::string root = run->root->Path();
        std::string profile = testsupport::MainProfile(s.identity, kRegisters);
        if (s.profile)
            profile = s.profile(profile);
        std::string error;
        ASSERT_TRUE(run->board.Create(cSimBoard::MainBoardPath(root), profile, &error)) << error;
        if (s.setup)
            s.setup(run->board);
        ASSERT_TRUE(run->sink.Start()) << run->sink.Error();
        std::vector<std::string> argv{BOOTPROM_EXE};
        // Stays the expected path for DefaultPath and Two; the other two cases replace it.
        run->file = run->root->Under("/run/shm/data/PromHwInfo.json");
        if (s.args == Args::OwnPath) {
            run->file = root + "/hwinfo.json";
            argv.push_back(run->file);
        } else if (s.args == Args::MissingFolder) {
            // The folder is deliberately not created, so opening the file has to fail.
            run->file = root + "/missing/hwinfo.json";
            argv.push_back(run->file);
        } else if (s.args == Args::Two) {
            argv.insert(argv.end(), {root + "/a.json", root + "/b.json"});
        }
        cProcess::Options options;
        options.env = {"UNIT_ROOT=" + root, "UNIT_SIM=1"};
        ASSERT_TRUE(run->bootprom.Start(argv, options)) << run->bootprom.StartError();
        mRuns.push_back(std::move(run));
    }

    static void CheckFile(cRun& run)
    {
        const Scenario& s = *run.scenario;
        // lstat does not follow links: a dangling link would still count as an existing file, and
        // a link to a good file would fail the regular-file check.
        struct stat st;
        if (!s.file) {
            EXPECT_NE(lstat(run.file.c_str(), &st), 0) << "no file is written";
            return;
        }
        ASSERT_EQ(lstat(run.file.c_str(), &st), 0) << run.file;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The mask includes the set-id and sticky bits, so the mode must be 0444 exactly.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(Content(run.file), *s.file);
        if (s.args == Args::Two) {
            EXPECT_NE(access((run.root->Path() + "/a.json").c_str(), F_OK), 0);
            EXPECT_NE(access((run.root->Path() + "/b.json").c_str(), F_OK), 0);
        }
    }

    // Compares text, status and order of everything recorded, so a row with an empty list fails on
    // any command at all.
    static void CheckCommands(cRun& run)
    {
        std::vector<std::pair<std::string, int>> commands;
        for (const SimCommand_t& c : run.board.Commands())
            commands.emplace_back(c.text, c.status);
        EXPECT_EQ(commands, run.scenario->commands);
    }

    // LCD driver set-up, 120 ms, then the power-down line low for 5 s.
    // Returns the sequence number of the pulse's end (0 without a pulse).
    static uint64_t CheckHardware(cRun& run)
    {
        const auto lcd = Writes(run.board.Accesses("/dev/i2c-5", 0x0c));
        // Not filtered through Writes, so a row without a pulse fails even on a read or a refused
        // access.
        const auto expander = run.board.Accesses("/dev/i2c-1", 0x21);
        // Each entry is a register followed by its value.
        const std::vector<std::vector<uint8_t>> lcdSetUp{{0x00, 0x64}, {0x02, 0x0F}, {0x04, 0xFF}, {0x05, 0xFF},
                                                         {0x06, 0xFF}};
        std::vector<std::vector<uint8_t>> lcdBytes;
        for (const SimAccess_t& m : lcd)
            lcdBytes.push_back(m.bytes);
        EXPECT_EQ(lcdBytes, run.scenario->lcd ? lcdSetUp : std::vector<std::vector<uint8_t>>{});
        if (!run.scenario->pulse) {
            EXPECT_TRUE(expander.empty());
            return 0;
        }
        // The function returns a value, and GoogleTest's fatal assertions work only in void
        // functions; hence the recorded failure and the explicit return, here and below.
        if (expander.empty()) {
            ADD_FAILURE() << "the option card's power-down line was not touched";
            return 0;
        }
        // The row without the LCD chip has no accepted write to measure from, so the settling time
        // is not checked there.
        if (!lcd.empty()) {
            // The order needs a check of its own: compared as unsigned, a negative time difference
            // would look huge and pass the next line.
            EXPECT_GT(expander.front().seq, lcd.back().seq);
            EXPECT_GE(expander.front().timeNs - lcd.back().timeNs, 120000000ull) << "the LCD driver settles first";
        }

        // TCA5555 port 1: configuration register 7, output register 3; pin 4.
        std::vector<SimAccess_t> config, output;
        // A register write is two bytes, register then value. A one-byte write, such as one that
        // selects a register for reading, is passed over.
        for (const SimAccess_t& m : Writes(expander)) {
            if (m.bytes.size() == 2 && m.bytes[0] == 7)
                config.push_back(m);
            if (m.bytes.size() == 2 && m.bytes[0] == 3)
                output.push_back(m);
        }
        EXPECT_EQ(config.size(), 1u);
        if (!config.empty()) {
            // 0x10 is the bit of pin 4; in the configuration register a zero makes the pin an
            // output.
            EXPECT_EQ(config[0].bytes[1] & 0x10, 0) << "pin 4 is an output";
        }
        if (output.size() != 2) {
            ADD_FAILURE() << "expected the line driven low, then high; got " << output.size() << " output writes";
            return 0;
        }
        EXPECT_EQ(output[0].bytes[1] & 0x10, 0);
        // If the first write was 0xEF, for example, the second must be 0xFF; any other changed bit
        // would disturb another line of the expander.
        EXPECT_EQ(output[1].bytes[1], output[0].bytes[1] | 0x10) << "only pin 4 changes";
        EXPECT_GE(output[1].timeNs - output[0].timeNs, 5 * kSecond);
        EXPECT_LT(output[1].timeNs - output[0].timeNs, 8 * kSecond); // a loaded machine may be late
        // Lets CheckLogic prove that the register work starts only after the line is high again.
        return output[1].seq;
    }

    static void CheckLogic(cRun& run, uint64_t pulseEnd)
    {
        const auto ops = run.board.RegisterOps();
        // Being fatal, this also protects the indexes below: once the lists match, a list of six
        // entries is the full kLogic sequence.
        ASSERT_EQ(ops, run.scenario->logic);
        const bool pulsed = ops.size() == kLogic.size();
        if (pulsed) {
            // Entry 3 sets bit 31 of GLBL_R2GMII and entry 4 clears it, so their distance is the
            // length of the pulse.
            EXPECT_GE(ops[4].timeNs - ops[3].timeNs, 5 * kSecond);
            EXPECT_LT(ops[4].timeNs - ops[3].timeNs, 8 * kSecond); // a loaded machine may be late
        }
        const std::string r2gmii = "The value read from GLBL_R2GMII        c val :     1234\n";
        // Printed once for each successful read of register 12, before and after its pulse; rows
        // where the read fails or the driver is missing must not print it.
        EXPECT_EQ(Occurrences(run.bootprom.Stderr(), r2gmii), pulsed ? 2u : 0u) << run.bootprom.Stderr();
        if (!ops.empty()) {
            // With pulseEnd 0, after CheckHardware returned early, this says nothing about the
            // order.
            EXPECT_GT(run.board.Entries("/dev/zynq_fpga").front().seq, pulseEnd)
                << "the logic comes after the option card";
        }
    }

    // A fatal failure inside CheckFile or CheckLogic leaves only that function, so the remaining
    // checks still run and report.
    void Check(cRun& run)
    {
        const Scenario& s = *run.scenario;
        // The rows have been running side by side since Start, so the waits overlap instead of
        // adding up.
        auto status = run.bootprom.WaitExit(Millis(30000));
        ASSERT_TRUE(status && status->exited) << run.bootprom.Describe();
        EXPECT_EQ(status->code, s.exitCode) << run.bootprom.Describe();
        CheckFile(run);
        CheckCommands(run);
        const uint64_t pulseEnd = CheckHardware(run);
        CheckLogic(run, pulseEnd);
        for (const std::string& text : s.logTexts)
            EXPECT_TRUE(run.sink.WaitForText(text, Millis(3000))) << "not logged: " << text;
        if (s.file) {
            // Rebuilt from the expected file content, so the test fails if the log shows the MAC
            // in clear.
            auto record = run.sink.WaitForText("\"HwInfo = " + MaskedMac(*s.file) + " \"", Millis(3000));
            ASSERT_TRUE(record) << "the document is logged";
            EXPECT_EQ(record->name, "Bootpr");
            EXPECT_EQ(record->level, 10);
        }
        // In this order; the drivers' own critical lines may come between.
        size_t at = 0;
        for (const std::string& text : s.stderrTexts) {
            // Searching from the end of the previous match makes a text that is listed twice, such
            // as the ioctl error, appear twice in the output.
            at = run.bootprom.Stderr().find(text, at);
            ASSERT_NE(at, std::string::npos) << "missing on standard error: " << text << run.bootprom.Describe();
            at += text.size();
        }
    }

    cRun* Find(const char* name)
    {
        for (auto& run : mRuns)
            if (std::string(run->scenario->name) == name)
                return run.get();
        return nullptr;
    }

    // Two other programs of the same board after Bootprom: the register tool
    // sees the registers Bootprom left, the drivers see the identity it read.
    void ReadBack(cRun& run)
    {
        // The same root as the finished run, so both programs open the board in the state Bootprom
        // left it.
        cProcess::Options options;
        options.env = {"UNIT_ROOT=" + run.root->Path(), "UNIT_SIM=1"};
        options.stdinPipe = true;
        cProcess regpoke;
        ASSERT_TRUE(regpoke.Start({REGPOKE_EXE}, options)) << regpoke.StartError();
        // Twice the read choice with a first register, a count of 1 and an empty line that ends
        // the watch, then 0 to quit. Registers are typed in decimal: 48 appears as 0x30 and 12 as
        // 0xc.
        ASSERT_TRUE(regpoke.WriteStdin("1\n48\n1\n\n1\n12\n1\n\n0\n"));
        regpoke.CloseStdin();
        auto status = regpoke.WaitExit(Millis(5000));
        ASSERT_TRUE(status && status->CleanExit()) << regpoke.Describe();
        // 0x00200001 with bit 21 cleared is 0x00000001, and setting bit 4 makes it 0x00000011.
        EXPECT_NE(regpoke.Stdout().find("reg 0x30 data:0x00000011 "), std::string::npos) << regpoke.Describe();
        EXPECT_NE(regpoke.Stdout().find("reg 0xc data:0x00001234 "), std::string::npos) << regpoke.Describe();

        options.stdinPipe = false;
        cProcess probe;
        ASSERT_TRUE(probe.Start({IDENTITY_PROBE_EXE}, options)) << probe.StartError();
        status = probe.WaitExit(Millis(10000));
        ASSERT_TRUE(status && status->CleanExit()) << probe.Describe();
        // The counters 2, 300 and 7 and all four boards come straight from the row's identity, so
        // a change to that row or to kMakersBoards has to be repeated here.
        EXPECT_EQ(probe.Stdout(), "valid 1\ninternal-mac 02:00:00:10:00:01\nboot 2 300 7\n"
                                  "board 0 Motherboard|604283|A|1\nboard 1 LCD Adapter|604217|B|3\n"
                                  "board 2 Ovrel Option Card|Empty||\nboard 3 Reserved   |Empty||\n");
    }

    // In starting order; TearDown empties it from the back.
    std::vector<std::unique_ptr<cRun>> mRuns;
};

TEST_F(BootpromScenarioTest, StartUpOnSimulatedBoards)
{
    // GiveEth0 may create a network interface, which must not happen on the host's own network.
    UNIT_REQUIRE_SANDBOX();
    ASSERT_NO_FATAL_FAILURE(GiveEth0(kEth0Mac));
    // Every board is started before the first is checked, otherwise the ten seconds of each row
    // would add up.
    for (const Scenario& s : kScenarios)
        ASSERT_NO_FATAL_FAILURE(Start(s)) << s.name;
    for (auto& run : mRuns) {
        SCOPED_TRACE(run->scenario->name);
        Check(*run);
    }
    // Must repeat the row's name to the letter; a renamed row is caught by the assertion below.
    cRun* valid = Find("valid identity, the interface has its MAC already");
    ASSERT_NE(valid, nullptr);
    // Comes after Check, since the register tool's own reads would otherwise turn up among the
    // requests CheckLogic compares.
    ReadBack(*valid);
}

// Started by hand, Bootprom stops at Ctrl-C or SIGTERM like any command-line
// tool, also in its holds; it does not run on for its ten seconds.
TEST(BootpromSignalTest, EndsAtASignalDuringItsHolds)
{
    // A new root and board for each signal, so the file awaited below cannot be left over from the
    // round before.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        testsupport::cTestRunRoot root;
        ASSERT_TRUE(root.Ok()) << root.Error();
        cSimBoard board;
        std::string error;
        ASSERT_TRUE(board.Create(cSimBoard::MainBoardPath(root.Path()), testsupport::MainProfile("", kRegisters),
                                 &error))
            << error;
        const std::string file = root.Path() + "/hwinfo.json";
        cProcess bootprom;
        cProcess::Options options;
        options.env = {"UNIT_ROOT=" + root.Path(), "UNIT_SIM=1"};
        ASSERT_TRUE(bootprom.Start({BOOTPROM_EXE, file}, options)) << bootprom.StartError();
        // The file is written just before the LCD set-up and the holds.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return access(file.c_str(), F_OK) == 0; }, Millis(10000)))
            << bootprom.Describe();
        ASSERT_TRUE(bootprom.Signal(signal));
        // Much shorter than the holds, so a Bootprom that ignored the signal and ran to its end
        // would miss the limit.
        auto status = bootprom.WaitExit(Millis(3000));
        ASSERT_TRUE(status) << "still running after the signal\n" << bootprom.Describe();
        // It must die of the signal itself; catching it and exiting, even with a failure status,
        // does not pass.
        EXPECT_FALSE(status->exited) << status->Describe();
        EXPECT_EQ(status->signal, signal) << status->Describe();
    }
}

} // namespace
