// The main logic model's source locks read through the driver's ioctl: a
// source set locked shows its MAP 11 bit only once the lock delay has
// passed (at once without a delay), a lost lock clears it at once, and a
// lock lost before the delay passed never shows. The SDI clocks' ready bit
// (MAP 48 bit 31) likewise rises a set time after power-up or a restart.

#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimFpgaMain.h"

#include <fcntl.h>

namespace {

const char* const kMainLockBoard = R"({"board": "main", "devices": [
  {"node": "/dev/zynq_fpga", "model": "zynq-main", "config": {"lockDelayMs": 40}}]})";

constexpr uint32_t kMapSourceStatus = 11;
constexpr uint32_t kMadiLock = 1u << 4;
constexpr uint32_t kSdi1Lock = 1u << 9;

class SimFpgaMainLockTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
        UseBoard(kMainLockBoard);
        miSlot = Slot("/dev/zynq_fpga");
        mFd = plat::Open("/dev/zynq_fpga", O_RDWR);
        ASSERT_GE(mFd, 0);
    }
    void TearDown() override
    {
        plat::Close(mFd);
        testsupport::cSimBoardTest::TearDown();
    }
    // A register as the driver reads it.
    uint32_t Read(uint32_t map)
    {
        struct {
            int32_t map;
            uint32_t value;
        } rec{int32_t(map), 0};
        EXPECT_EQ(plat::Ioctl(mFd, cSimFpgaMain::kRequestRead, &rec), 0);
        return rec.value;
    }
    uint32_t SourceStatus() { return Read(kMapSourceStatus); }
    // A new board of the profile, opened again.
    void Remake(const std::string& profile)
    {
        plat::Close(mFd);
        UseBoard(profile);
        miSlot = Slot("/dev/zynq_fpga");
        mFd = plat::Open("/dev/zynq_fpga", O_RDWR);
        ASSERT_GE(mFd, 0);
    }
    void AdvanceMs(uint64_t ms) { mClock.Advance(ms * 1000000ull); }
    int miSlot = -1;
    int mFd = -1;
};

TEST_F(SimFpgaMainLockTest, LockShowsAfterTheDelayAndLossAtOnce)
{
    ChipInput(miSlot, {"lock-sdi", "1", "1"});
    EXPECT_EQ(SourceStatus() & kSdi1Lock, 0u) << "not yet locked";
    AdvanceMs(39);
    EXPECT_EQ(SourceStatus() & kSdi1Lock, 0u);
    AdvanceMs(2);
    EXPECT_EQ(SourceStatus() & kSdi1Lock, kSdi1Lock) << "locked after 40 ms";
    ChipInput(miSlot, {"lock-sdi", "1", "0"});
    EXPECT_EQ(SourceStatus() & kSdi1Lock, 0u) << "a loss shows at once";
}

TEST_F(SimFpgaMainLockTest, LossBeforeTheDelayPassedNeverShowsTheLock)
{
    ChipInput(miSlot, {"lock-madi", "1"});
    AdvanceMs(20);
    ChipInput(miSlot, {"lock-madi", "0"});
    AdvanceMs(100);
    EXPECT_EQ(SourceStatus() & kMadiLock, 0u);
}

TEST_F(SimFpgaMainLockTest, HeldLockIsNotDelayedAgainAndNoDelayLocksAtOnce)
{
    ChipInput(miSlot, {"aes", "0x3"});
    AdvanceMs(41);
    EXPECT_EQ(SourceStatus() & 0xFu, 0x3u);
    // Pair input 3 locks later; inputs 1 and 2 stay locked meanwhile.
    ChipInput(miSlot, {"aes", "0x7"});
    EXPECT_EQ(SourceStatus() & 0xFu, 0x3u);
    AdvanceMs(41);
    EXPECT_EQ(SourceStatus() & 0xFu, 0x7u);
    ChipInput(miSlot, {"lock-delay", "0"});
    ChipInput(miSlot, {"lock-madi", "1"});
    EXPECT_EQ(SourceStatus() & kMadiLock, kMadiLock);
}

// A board whose SDI clocks take 1.5 s to come up after power-up: bit 31 of
// MAP 48 reads 0 until then, 1 from then on; a restart of the clock
// generator drops it for the time given. A profile cannot both keep them
// down for ever and let them come up.
TEST_F(SimFpgaMainLockTest, SdiClocksBecomeReadyTheirStartUpTimeAfterPowerUp)
{
    constexpr uint32_t kMapControl = 48;
    constexpr uint32_t kClocksReady = 1u << 31;
    Remake(R"({"board": "main", "devices": [
      {"node": "/dev/zynq_fpga", "model": "zynq-main", "config": {"sdiClockReadyAfterMs": 1500}}]})");
    EXPECT_EQ(Read(kMapControl) & kClocksReady, 0u) << "not ready at power-up";
    AdvanceMs(1499);
    EXPECT_EQ(Read(kMapControl) & kClocksReady, 0u);
    AdvanceMs(1);
    EXPECT_EQ(Read(kMapControl) & kClocksReady, kClocksReady) << "ready 1.5 s after power-up";
    ChipInput(miSlot, {"sdi-clock-ready-in", "200"});
    EXPECT_EQ(Read(kMapControl) & kClocksReady, 0u) << "restarted";
    AdvanceMs(200);
    EXPECT_EQ(Read(kMapControl) & kClocksReady, kClocksReady);

    std::string error;
    testsupport::cSimBoard refused;
    EXPECT_FALSE(refused.Create(mRunRoot.Under("/refused.board"), R"({"board": "main", "devices": [
      {"node": "/dev/zynq_fpga", "model": "zynq-main",
       "config": {"sdiClockReady": false, "sdiClockReadyAfterMs": 100}}]})", &error));
    EXPECT_NE(error.find("sdiClockReadyAfterMs"), std::string::npos) << error;
}

} // namespace
