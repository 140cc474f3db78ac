// The front status LEDs on the simulated board's sysfs GPIO lines 887
// (green) and 886 (red): both on from creation, the state sequences the
// dispatcher drives, a state already shown is not written again, a failed
// write is tried again, red once the controller is gone.

#include "PanelFixture.h"
#include "SimGpioSysfs.h"
#include "testsupport/LogCapture.h"


namespace {

using rackd::cLedController;

constexpr int kGreen = 874 + 13;
constexpr int kRed = 874 + 12;

class LedControllerTest : public cPanelFixture
{
protected:
    int Gpio() { return cSimGpioSysfs::FindSlot(mpSim->Image()); }
    // The level the board drives on an output line.
    int Level(int line)
    {
        const auto& s = State<SimGpioSysfsState_t>(Gpio());
        for (uint32_t i = 0; i < s.count && i < SimGpioSysfsState_t::kMaxLines; ++i)
            if (s.lines[i].number == line)
                return s.lines[i].output != 0 ? s.lines[i].value : -1;
        return -2;
    }
    std::pair<int, int> Leds() { return {Level(kGreen), Level(kRed)}; }
    // Value writes ("0" or "1") the lines took since the last Mark.
    int ValueWrites()
    {
        int n = 0;
        for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark))
            if (e.slot == Gpio() && e.op == SimOp_Write && e.result == 0 && e.dataLen >= 1 && e.dataLen <= 2 &&
                (e.data[0] == '0' || e.data[0] == '1') && (e.address == kGreen || e.address == kRed))
                ++n;
        return n;
    }
};

TEST_F(LedControllerTest, BothOnFromCreation)
{
    cLedController* leds = cLedController::GetInstance();
    ASSERT_NE(leds, nullptr);
    EXPECT_EQ(Leds(), std::make_pair(1, 1));
    EXPECT_EQ(leds->GetState(), cLedController::kBoth);
}

TEST_F(LedControllerTest, StateSequencesDriveTheLinesOnlyOnAChange)
{
    cLedController* leds = cLedController::GetInstance();
    ASSERT_NE(leds, nullptr);
    const struct {
        int state;
        std::pair<int, int> greenRed;
        int writes;
    } steps[] = {
        {2, {1, 0}, 2}, // healthy
        {2, {1, 0}, 0}, // shown already
        {1, {0, 1}, 2}, // not healthy
        {1, {0, 1}, 0},
        {0, {0, 0}, 2}, // leaving on an application command
        {0, {0, 0}, 0},
        {2, {1, 0}, 2},
        {0, {0, 0}, 2}, // off again after a status: the LEDs really go off
        {7, {0, 0}, 2}, // unknown states are off
        {3, {1, 1}, 2},
        {-1, {0, 0}, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.state);
        Mark();
        leds->SetState(s.state);
        EXPECT_EQ(Leds(), s.greenRed);
        EXPECT_EQ(ValueWrites(), s.writes);
    }
}

TEST_F(LedControllerTest, RedAfterTheControllerIsGone)
{
    cLedController* leds = cLedController::GetInstance();
    ASSERT_NE(leds, nullptr);
    leds->SetState(cLedController::kOff);
    cLedController::DeleteInstance();
    EXPECT_EQ(Leds(), std::make_pair(0, 1));
    EXPECT_EQ(cLedController::Existing(), nullptr);
}

TEST_F(LedControllerTest, FailedWriteIsTriedAgainByTheNextCall)
{
    cLedController* leds = cLedController::GetInstance();
    ASSERT_NE(leds, nullptr);
    leds->SetState(cLedController::kRed);
    ChipFault(Gpio(), kGreen, SimFault_Write, 1);
    leds->SetState(cLedController::kGreen);
    EXPECT_EQ(Leds(), std::make_pair(0, 0)); // green refused, red taken
    leds->SetState(cLedController::kGreen);
    EXPECT_EQ(Leds(), std::make_pair(1, 0));
    ChipFault(Gpio(), kRed, SimFault_Write, 1);
    leds->SetState(cLedController::kRed);
    EXPECT_EQ(Leds(), std::make_pair(0, 0));
    leds->SetState(cLedController::kRed);
    EXPECT_EQ(Leds(), std::make_pair(0, 1));
}

TEST_F(LedControllerTest, NoControllerWithoutAGreenLine)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    ChipFault(Gpio(), kGreen, SimFault_Write, 1); // its export is refused
    EXPECT_EQ(cLedController::GetInstance(), nullptr);
    EXPECT_EQ(log.Count("Error while creating Instance."), 1u);
    // A later call tries again.
    cLedController* leds = cLedController::GetInstance();
    ASSERT_NE(leds, nullptr);
    EXPECT_EQ(Leds(), std::make_pair(1, 1));
}

} // namespace
