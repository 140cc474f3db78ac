// Several processes share one simulated board: a program writes through the
// plat seam, simboard (another process) reads, and the other way round.
#include "BoardImage.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "SimBackend.h"
#include "SimProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Record_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

class SharedBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/sharedboard.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        msRoot = dir;
        setenv("UNIT_ROOT", msRoot.c_str(), 1);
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
        std::system(("rm -rf " + msRoot).c_str());
        unsetenv("UNIT_ROOT");
    }
    static std::string Simboard(const std::string& args)
    {
        std::string out;
        FILE* p = popen((std::string(SIMBOARD_EXE) + " " + args + " 2>&1").c_str(), "r");
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
        return out;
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

    std::string msRoot;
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
    // Two child processes raise and lower the volume strobe at the same time.
    // The board lock makes every access atomic, so the logic counts exactly
    // one request per raised strobe, none lost or doubled.
    const int kPerProcess = 300;
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            auto sim = cSimBackend::ForBoard("main", &error);
            plat::InstallBackend(std::move(sim));
            int fd = plat::Open("/dev/zynq_fpga", O_RDWR);
            for (int i = 0; i < kPerProcess; ++i) {
                Record_t up{90, 0x80010000u, 0};
                Record_t down{90, 0x00010000u, 0};
                plat::Ioctl(fd, 1ul, &up);
                plat::Ioctl(fd, 1ul, &down);
            }
            _exit(fd >= 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_NE(Simboard("show").find("(" + std::to_string(2 * kPerProcess) + " requests)"), std::string::npos);
    const std::string log = Simboard("log");
    EXPECT_NE(log.find("/dev/zynq_fpga W 0x5a 0x80010000"), std::string::npos);
}

TEST_F(SharedBoardTest, FaultsSetBySimboardReachTheProgram)
{
    EXPECT_EQ(Simboard("fault fpga --at 200 --count 1 --ops r --errno 5"), "");
    Record_t r{200, 0, 0};
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(plat::Ioctl(miFd, 0ul, &r), 0);
    EXPECT_NE(Simboard("log").find("R 0xc8 0x00000000 FAILED"), std::string::npos);
    EXPECT_EQ(Simboard("absent fpga 1"), "");
    EXPECT_EQ(plat::Open("/dev/zynq_fpga", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
