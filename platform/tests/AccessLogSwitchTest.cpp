// The access-log switch lives in the board image: simboard, another process,
// turns it off and on for this process's accesses, and a board can be made
// without it.
#include "BoardImage.h"
#include "Plat.h"
#include "SimBackend.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct Record_t {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};

class AccessLogSwitchTest : public testsupport::cRunRootTest
{
protected:
    void TearDown() override
    {
        // The descriptor is closed while the backend that opened it is still installed. It stays
        // -1 in a test that opens nothing.
        if (miFd >= 0)
            plat::Close(miFd);
        plat::InstallBackend(nullptr);
    }
    // What simboard prints for these arguments, standard output then error.
    static std::string Simboard(std::vector<std::string> args)
    {
        // args is taken by value, so the program's path can be put in front without changing the
        // caller's list.
        args.insert(args.begin(), SIMBOARD_EXE);
        return testsupport::OutputOf(args);
    }
    void Write(int map, uint32_t value)
    {
        Record_t r{map, value, 0xFFFFFFFF};
        EXPECT_EQ(plat::Ioctl(miFd, 1ul, &r), 0);
    }

    int miFd = -1;
};

TEST_F(AccessLogSwitchTest, SimboardSwitchesTheLogOfAnotherProcessesAccesses)
{
    ASSERT_EQ(Simboard({"create"}), cBoardImage::DefaultPath("main") + "\n");
    std::string error;
    auto sim = cSimBackend::ForBoard("main", &error);
    ASSERT_NE(sim, nullptr) << error;
    // The reference is fetched before the move, which leaves sim empty; the installed backend
    // keeps the object alive for the rest of the test.
    cBoardImage& image = sim->Image();
    plat::InstallBackend(std::move(sim));
    miFd = plat::Open("/dev/zynq_fpga", O_RDWR);
    ASSERT_GE(miFd, 0);

    EXPECT_EQ(Simboard({"access-log", "off"}), "off\n");
    // The mark is taken before both writes, so the later log query covers the unlogged one too and
    // its absence means something.
    const std::string mark = std::to_string(image.NextSeq());
    Write(201, 0x1234);
    EXPECT_EQ(Simboard({"log", "--since", mark}), "simboard: the access log is off (simboard access-log on)\n");
    EXPECT_EQ(Simboard({"access-log", "on"}), "on\n");
    Write(202, 0x5678);
    const std::string log = Simboard({"log", "--since", mark});
    const std::string pid = std::to_string(getpid());
    // Map numbers are printed in hex: 202 is 0xca, and the 201 written while the log was off would
    // be 0xc9.
    EXPECT_NE(log.find(" " + pid + " /dev/zynq_fpga W 0xca 0x00005678\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(" 0xc9 "), std::string::npos) << "an access while the log was off: " << log;
}

// Each simboard call is a process of its own, so "off" in the second call shows that the choice
// made at creation was kept in the image.
TEST_F(AccessLogSwitchTest, BoardMadeWithoutTheLogSaysSo)
{
    ASSERT_EQ(Simboard({"create", "--no-access-log"}), cBoardImage::DefaultPath("main") + "\n");
    EXPECT_EQ(Simboard({"access-log"}), "off\n");
    EXPECT_NE(Simboard({"access-log", "maybe"}).find("usage"), std::string::npos);
}

} // namespace
