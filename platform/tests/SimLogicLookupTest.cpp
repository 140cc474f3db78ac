// The clock chips read the main logic's control word and clock routing from
// the logic's own state block. Only a /dev/zynq_fpga node that holds the main
// logic's model counts as the logic: another model's state there is laid out
// otherwise, and whatever its words hold must not lock a clock. A board
// without the node at all keeps the clock chips' documented stand-alone
// behaviour (the CS2000 sees a steady 48 kHz).

#include "testsupport/SimBoardTest.h"

#include "Plat.h"
#include "SimFpgaMain.h"

#include <cstring>
#include <fcntl.h>

namespace {

constexpr uint16_t kCs2000 = 0x4F;
constexpr uint32_t kMapControl = 48;
constexpr uint32_t kClocksReady = 1u << 31;

const char* const kMainLogic = R"({"node": "/dev/zynq_fpga", "model": "zynq-main"},)";
// The analysis card's logic where the main board's belongs: a plausible
// profile mix-up whose state block is larger than the main logic's control
// word offset, so a blind cast would read its words as registers.
const char* const kCardLogic = R"({"node": "/dev/zynq_fpga", "model": "zynq-card"},)";

std::string Profile(const std::string& logic)
{
    return R"({"board": "main", "devices": [)" + logic + R"(
  {"node": "/sys/class/gpio/gpio878", "model": "si5340"},
  {"node": "/dev/i2c-1", "model": "i2c-bus"},
  {"node": "/dev/i2c-1", "address": "0x4f", "model": "cs2000", "config": {"lockMs": 3}}]})";
}

class SimLogicLookupTest : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override
    {
        testsupport::cSimBoardTest::SetUp();
        UseFakeClock();
    }
    void TearDown() override
    {
        if (mBus >= 0)
            plat::Close(mBus);
        testsupport::cSimBoardTest::TearDown();
    }
    void Build(const std::string& logic)
    {
        if (mBus >= 0)
            plat::Close(mBus);
        mBus = -1;
        UseBoard(Profile(logic));
        mBus = plat::Open("/dev/i2c-1", O_RDWR);
        ASSERT_GE(mBus, 0);
    }
    // Words of the /dev/zynq_fpga slot's state block, whatever its model; the
    // block must reach the control word.
    uint32_t* LogicWords()
    {
        const int slot = Slot("/dev/zynq_fpga");
        EXPECT_GE(slot, 0);
        EXPECT_GT(mpSim->Image().Slot(slot).stateSize, (kMapControl + 1) * sizeof(uint32_t));
        return static_cast<uint32_t*>(mpSim->Image().State(slot));
    }
    // CS2000 in hybrid mode (the output follows CLK_IN) at ratio 1 = 512,
    // then the Unlock bit once the lock time has passed.
    bool Cs2000LocksInHybridMode()
    {
        EXPECT_EQ(Send(mBus, kCs2000, {0x17, 0x08}), 0);                   // 12.20 ratios
        EXPECT_EQ(Send(mBus, kCs2000, {0x8A, 0x20, 0x00, 0x00, 0x00}), 0); // ratio 1 = 512
        EXPECT_EQ(Send(mBus, kCs2000, {0x04, 0x03}), 0);                   // hybrid, LockClk ratio 1
        EXPECT_EQ(Send(mBus, kCs2000, {0x03, 0x01}), 0);
        EXPECT_EQ(Send(mBus, kCs2000, {0x05, 0x01}), 0);
        mClock.Advance(10 * 1000000ull);
        const std::vector<uint8_t> control = Fetch(mBus, kCs2000, {0x02}, 1);
        return (control[0] & 0x80) == 0;
    }
    char Si5340Line()
    {
        const int fd = plat::Open("/sys/class/gpio/gpio878/value", O_RDONLY);
        EXPECT_GE(fd, 0);
        char c = '?';
        if (fd >= 0 && plat::Read(fd, &c, 1) != 1)
            c = '?';
        plat::Close(fd);
        return c;
    }

    int mBus = -1;
};

TEST_F(SimLogicLookupTest, FindsTheLogicOnlyWhereItsModelIs)
{
    Build(kMainLogic);
    EXPECT_EQ(cSimFpgaMain::Find(mpSim->Image()), mpSim->Image().State(Slot("/dev/zynq_fpga")));
    Build(kCardLogic);
    EXPECT_TRUE(cSimFpgaMain::HasNode(mpSim->Image()));
    EXPECT_EQ(cSimFpgaMain::Find(mpSim->Image()), nullptr);
    Build("");
    EXPECT_FALSE(cSimFpgaMain::HasNode(mpSim->Image()));
    EXPECT_EQ(cSimFpgaMain::Find(mpSim->Image()), nullptr);
}

TEST_F(SimLogicLookupTest, Cs2000GetsNoClockFromAnotherModelInTheLogicsPlace)
{
    // Zeroed words read as the main logic's would route its own 48 kHz word
    // clock (clock select 0) to CLK_IN.
    Build(kCardLogic);
    std::memset(LogicWords(), 0, (kMapControl + 1) * sizeof(uint32_t));
    EXPECT_FALSE(Cs2000LocksInHybridMode());
}

TEST_F(SimLogicLookupTest, Cs2000FollowsTheMainLogicAndStandsAloneWithoutOne)
{
    // Clock select 0: the logic's own 48 kHz word clock, always there.
    Build(kMainLogic);
    EXPECT_TRUE(Cs2000LocksInHybridMode());
    Build("");
    EXPECT_TRUE(Cs2000LocksInHybridMode());
}

TEST_F(SimLogicLookupTest, Si5340LineStaysLowWithoutTheMainLogic)
{
    // Words that the main logic would read as "SDI clocks ready, no
    // programming, configuration 0" - the line's locked state.
    Build(kCardLogic);
    LogicWords()[kMapControl] = kClocksReady;
    EXPECT_EQ(Si5340Line(), '0');
    Build("");
    EXPECT_EQ(Si5340Line(), '0');
    Build(kMainLogic);
    LogicWords()[kMapControl] = kClocksReady;
    EXPECT_EQ(Si5340Line(), '1');
}

} // namespace
