// Several processes share one simulated board: a program writes through the
// plat seam, simboard (another process) reads, and the other way round.
#include "BoardImage.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "SimBackend.h"
#include "SimProfile.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Record_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

class SharedBoardTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        testsupport::cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Simboard("create"), "" + cBoardImage::DefaultPath("main") + "\n");
        std::string error;
        auto sim = cSimBackend::ForBoard("main", &error);
        ASSERT_NE(sim, nullptr) << error;
        plat::InstallBackend(std::move(sim));
        miFd = plat::Open("/dev/zynq_fpga", O_RDWR);
        ASSERT_GE(miFd, 0);
    }
    void TearDown() override
    {
        plat::Close(miFd);
        plat::InstallBackend(nullptr);
    }
    // What simboard prints for these arguments (words split on blanks),
    // standard output then standard error.
    static std::string Simboard(const std::string& args)
    {
        std::vector<std::string> argv{SIMBOARD_EXE};
        std::istringstream words(args);
        for (std::string word; words >> word;)
            argv.push_back(word);
        return testsupport::OutputOf(argv);
    }
    uint32_t Read(int map)
    {
        Record_t r{map, 0, 0xFFFFFFFF};
        EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
        return r.value;
    }
    void Write(int map, uint32_t value)
    {
        Record_t r{map, value, 0xFFFFFFFF};
        EXPECT_EQ(plat::Ioctl(miFd, 1ul, &r), 0);
    }

    int miFd = -1;
};

TEST_F(SharedBoardTest, ProgramWritesSimboardReads)
{
    Write(200, 0xCAFEF00D);
    Write(90, 0x83FF0000); // volume request strobe: the logic takes the request
    EXPECT_EQ(Simboard("read fpga 200"), "0xcafef00d\n");
    EXPECT_EQ(Simboard("read fpga 90"), "0x83ff03ff\n");
}

TEST_F(SharedBoardTest, SimboardWritesAndSetsInputsProgramReads)
{
    EXPECT_EQ(Simboard("write fpga 201 0x12345678"), "");
    EXPECT_EQ(Read(201), 0x12345678u);
    EXPECT_EQ(Simboard("set fpga lock-sdi 1 1"), "");
    EXPECT_EQ(Read(11), 0x200u);
    EXPECT_EQ(Simboard("set fpga meter 7 32767 16384"), "");
    Write(54, 7);
    EXPECT_EQ(Read(55), 32767u);
    EXPECT_EQ(Read(56), 16384u);
    EXPECT_NE(Simboard("set fpga meter 80 1 1").find("malformed"), std::string::npos);
}

TEST_F(SharedBoardTest, ForkedProcessesShareTheBoardUnderOneLock)
{
    // Two child processes write their own registers at the same time. Each
    // access is atomic under the board lock: no write is lost, the log holds
    // every access once, and its sequence numbers have no gap.
    const int kPerProcess = 300;
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            plat::InstallBackend(cSimBackend::ForBoard("main", &error));
            int fd = plat::Open("/dev/zynq_fpga", O_RDWR);
            for (int i = 1; i <= kPerProcess; ++i) {
                Record_t r{300 + c, uint32_t(i), 0};
                plat::Ioctl(fd, 1ul, &r);
            }
            _exit(fd >= 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Read(300), uint32_t(kPerProcess));
    EXPECT_EQ(Read(301), uint32_t(kPerProcess));
    const std::string log = Simboard("log");
    int writes[2] = {0, 0};
    unsigned long long previous = 0;
    bool contiguous = true;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        const std::string line = log.substr(pos, end - pos);
        pos = end + 1;
        unsigned long long seq = std::strtoull(line.c_str(), nullptr, 10);
        contiguous = contiguous && (previous == 0 || seq == previous + 1);
        previous = seq;
        for (int c = 0; c < 2; ++c)
            if (line.find(" W 0x" + std::string(c == 0 ? "12c" : "12d") + " ") != std::string::npos)
                ++writes[c];
    }
    EXPECT_TRUE(contiguous);
    EXPECT_EQ(writes[0], kPerProcess);
    EXPECT_EQ(writes[1], kPerProcess);
}

TEST_F(SharedBoardTest, FaultsSetBySimboardReachTheProgram)
{
    EXPECT_EQ(Simboard("fault fpga --at 200 --count 1 --ops r --errno 5"), "");
    Record_t r{200, 0, 0};
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
    EXPECT_NE(Simboard("log").find("R 0xc8 0x00000000 FAILED"), std::string::npos);
    for (const char* count : {"0", "-2", "4294967297"})
        EXPECT_NE(Simboard(std::string("fault fpga --at 200 --count ") + count).find("usage"), std::string::npos)
            << count;
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
    EXPECT_EQ(Simboard("absent fpga 1"), "");
    EXPECT_EQ(plat::Open("/dev/zynq_fpga", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
