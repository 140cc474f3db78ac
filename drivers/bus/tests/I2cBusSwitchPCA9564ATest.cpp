// The PCA9546A bus switch driver: channel masks, routing of the addresses
// behind it, the Failed/Recovered reports and the re-probing of a dead switch.
#include "I2cFixture.h"

#include "I2cBusSwitchPCA9564A.h"
#include "SimPca9546a.h"

namespace {

constexpr uint64_t kSwitchMs = 1000000ull;

// Two chips share address 0x50 behind channels 1 and 3 and hold 1 and 3 in register 0, so the
// value read there shows which channels are connected.
const char* const kSwitchProfile = R"({"board": "main", "devices": [
  {"node": "/dev/i2c-0", "model": "i2c-bus"}, {"node": "/dev/i2c-1", "model": "i2c-bus"},
  {"node": "/dev/i2c-1", "address": "0x77", "model": "pca9546a"},
  {"node": "/dev/i2c-1/0x77/1", "address": "0x50", "model": "i2c-regfile", "config": {"registers": {"0": 1}}},
  {"node": "/dev/i2c-1/0x77/3", "address": "0x50", "model": "i2c-regfile", "config": {"registers": {"0": 3}}}
]})";

class I2cBusSwitchTest : public cI2cFixture
{
protected:
    void SetUp() override
    {
        cI2cFixture::SetUp();
        UseProfile(kSwitchProfile);
        // The profile comes first because the buses to open and the slot to find are those it
        // lists; it has only buses 0 and 1.
        OpenBuses(2);
        slot = Slot("/dev/i2c-1", 0x77);
    }
    SimPca9546aState_t& Switch() { return State<SimPca9546aState_t>(slot); }
    int slot = -1;
};

TEST_F(I2cBusSwitchTest, ChannelMaskReachesTheChipAndRoutesTheAddresses)
{
    cI2cBusSwitchPCA9564A sw(0x77, 1, "I2c U216 Bus XP");
    cI2cDevice behind(0x50, 1, "Behind");
    // The steps build on each other: enabling 1 then 3 gives 0x02 | 0x08 = 0x0A. With both
    // channels on, both chips answer at once and a low bit wins on the open-drain bus, hence 1 & 3
    // = 1.
    const struct {
        const char* step;
        std::function<int()> call;
        uint8_t mask;
        int reads; // register 0 of the chip at 0x50, -1: nobody answers
    } steps[] = {
        {"enable 1", [&] { return sw.EnableChannel(1); }, 0x02, 1},
        {"enable 3", [&] { return sw.EnableChannel(3); }, 0x0A, 1 & 3},
        {"disable 1", [&] { return sw.DisableChannel(1); }, 0x08, 3},
        {"disable 8", [&] { return sw.DisableChannel(8); }, 0x08, 3}, // no such channel: unchanged
        {"enable 9", [&] { return sw.EnableChannel(9); }, 0x08, 3},
        {"disable all", [&] { return sw.DisableAll(); }, 0x00, -1},
        {"enable 0", [&] { return sw.EnableChannel(0); }, 0x01, -1}, // nothing behind channel 0
    };
    for (const auto& s : steps) {
        // Channels 8 and 9 also return 0: a channel out of range is ignored, not reported as an
        // error.
        EXPECT_EQ(s.call(), 0) << s.step;
        EXPECT_EQ(sw.GetChannelMask(), s.mask) << s.step;
        EXPECT_EQ(Switch().connected, s.mask) << s.step;
        uint8_t v = 0;
        // A quiet read, because steps where nobody answers must not count towards the dead-device
        // rule of this object.
        const int rc = behind.Read(&v, 1, false);
        EXPECT_EQ(rc == 0 ? int(v) : -1, s.reads) << s.step;
    }
    EXPECT_FALSE(sw.HasFailed());
}

TEST_F(I2cBusSwitchTest, FailureAndRecoveryAreReportedOnceEach)
{
    cI2cBusSwitchPCA9564A sw(0x77, 1, "Switch");
    ASSERT_EQ(sw.EnableChannel(1), 0);
    mpSim->Image().SetAbsent(slot, true);
    // Three calls fail in a row, yet the message may appear once only: the report marks the change
    // of state, not each failure.
    std::string out = Console([&] {
        EXPECT_EQ(sw.EnableChannel(3), 1);
        EXPECT_EQ(sw.EnableChannel(3), 1);
        EXPECT_EQ(sw.DisableChannel(3), 1);
    });
    EXPECT_TRUE(sw.HasFailed());
    size_t failed = 0;
    for (size_t at = out.find("Bus switch Failed for Switch."); at != std::string::npos;
         at = out.find("Bus switch Failed for Switch.", at + 1))
        ++failed;
    EXPECT_EQ(failed, 1u) << out;
    mpSim->Image().SetAbsent(slot, false);
    out = Console([&] { EXPECT_EQ(sw.EnableChannel(3), 0); });
    EXPECT_NE(out.find("Bus switch Recovered for Switch."), std::string::npos) << out;
    // Channel 1 from before the outage is still in the mask: 0x02 | 0x08 = 0x0A.
    EXPECT_EQ(Switch().connected, 0x0A);
}

TEST_F(I2cBusSwitchTest, DeadSwitchIsProbedAgainAtMostOnceASecond)
{
    cI2cBusSwitchPCA9564A sw(0x77, 1, "Switch");
    mpSim->Image().SetAbsent(slot, true);
    int calls = 0;
    // The limit of 20 calls ends the loop if the device is never declared dead; the ASSERT below
    // then stops the test.
    while (sw.Device().IsAlive() && calls < 20) {
        EXPECT_NE(sw.EnableChannel(1), 0) << "the switch is absent";
        ++calls;
    }
    ASSERT_FALSE(sw.Device().IsAlive()) << "the I2C layer declares the silent switch dead";
    mpSim->Image().SetAbsent(slot, false);
    // The first call on the dead switch probes it at once: it answers again.
    Mark();
    EXPECT_EQ(sw.EnableChannel(1), 0);
    EXPECT_TRUE(sw.Device().IsAlive());
    EXPECT_EQ(Switch().connected, 0x02);
    // Dead again; the next probe waits a second after the last one.
    mpSim->Image().SetAbsent(slot, true);
    while (sw.Device().IsAlive())
        EXPECT_NE(sw.EnableChannel(1), 0) << "the switch is absent";
    // This failed probe starts the one-second wait that the cases below measure.
    EXPECT_NE(sw.EnableChannel(1), 0); // probes (fails: still absent)
    mpSim->Image().SetAbsent(slot, false);
    const struct {
        uint64_t advanceMs;
        int result;
        size_t messages;
    } cases[] = {{500, 1, 0}, {499, 1, 0}, {1, 0, 3}}; // probe, mask write, read-back
    // The advances add up: 500 and 999 ms after the probe are too early, 1000 ms is enough.
    for (const auto& c : cases) {
        mClock.Advance(c.advanceMs * kSwitchMs);
        Mark();
        EXPECT_EQ(sw.EnableChannel(1), c.result) << c.advanceMs;
        // Zero messages show that an early call fails without touching the bus.
        EXPECT_EQ(MessagesTo(0x77).size(), c.messages) << c.advanceMs;
    }
    // The last case succeeded, which also cleared the failed state.
    EXPECT_FALSE(sw.HasFailed());
}

} // namespace
