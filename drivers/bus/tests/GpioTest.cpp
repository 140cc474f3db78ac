// GPIO pins over sysfs and over the TCA5555 expander, on the simulated board.
#include "I2cFixture.h"

#include "GpioExpTca5555.h"
#include "GpioProc.h"
#include "SimGpioSysfs.h"
#include "SimTca5555.h"

namespace {

// The simulated clock counts nanoseconds, so 10 * kMs is 10 ms.
constexpr uint64_t kMs = 1000000ull;

class GpioTest : public cI2cFixture
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs with slot -1.
    void SetUp() override
    {
        cI2cFixture::SetUp();
        gpio = Slot("/sys/class/gpio", -1);
        ASSERT_GE(gpio, 0);
    }
    // Writes the driver made into the sysfs tree since Mark: (line, text).
    std::vector<std::pair<uint32_t, std::string>> SysfsWrites()
    {
        std::vector<std::pair<uint32_t, std::string>> out;
        // Keeps successful writes to the GPIO slot only; a refused export therefore never shows up
        // in the list.
        for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark))
            if (e.slot == gpio && e.op == SimOp_Write && e.result == 0)
                out.emplace_back(e.address, std::string(reinterpret_cast<const char*>(e.data), e.dataLen));
        return out;
    }
    int Line(int number)
    {
        // Asks the simulated chip for the level instead of the driver, so a test can check SetPin
        // without relying on GetPin.
        cSimContext ctx(mpSim->Image(), mpSim, gpio);
        return cSimGpioSysfs::LineLevel(ctx, number);
    }
    int gpio = -1;
};

using SysfsLog = std::vector<std::pair<uint32_t, std::string>>;

TEST_F(GpioTest, SysfsPinIsExportedOnceDirectedAndDriven)
{
    Mark();
    cGpioProc pin(GPIO_PROC_MODULE_906, GPIO_PROC_PIN_9, "PromWp", GPIO_TYPE_OUTPUT);
    // The global line number is the module base plus the pin: 906 + 9 = 915.
    EXPECT_EQ(pin.GetPinNumber(), 915);
    EXPECT_TRUE(pin.IsOpen());
    // The number and the direction go with their terminating zero byte.
    EXPECT_EQ(SysfsWrites(), (SysfsLog{{915, std::string("915\0", 4)}, {915, std::string("out\0", 4)}}));
    // Moves the mark past the set-up writes, so that the next comparison sees only what SetPin
    // wrote.
    Mark();
    EXPECT_EQ(pin.SetPin(GPIO_STATE_HIGH), 0);
    EXPECT_EQ(Line(915), 1);
    EXPECT_EQ(pin.SetPin(GPIO_STATE_LOW), 0);
    EXPECT_EQ(Line(915), 0);
    EXPECT_EQ(SysfsWrites(), (SysfsLog{{915, std::string("1\0", 2)}, {915, std::string("0\0", 2)}}));
    EXPECT_EQ(pin.SetPin(GPIO_STATE_UNKNOWN), 1);
    // A second object finds the pin exported and does not export it again.
    Mark();
    cGpioProc again(GPIO_PROC_MODULE_906, GPIO_PROC_PIN_9, "PromWp", GPIO_TYPE_OUTPUT);
    EXPECT_EQ(SysfsWrites(), (SysfsLog{{915, std::string("out\0", 4)}}));
}

TEST_F(GpioTest, SysfsInputReadsTheLineAndRefusesToBeSet)
{
    cGpioProc pin(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_0, "StatusIn", GPIO_TYPE_INPUT);
    const struct {
        const char* level;
        GpioPinStates_e state;
    } cases[] = {{"1", GPIO_STATE_HIGH}, {"0", GPIO_STATE_LOW}, {"1", GPIO_STATE_HIGH}};
    // The third row goes back to high, so a driver that kept an earlier reading would fail.
    for (const auto& c : cases) {
        ChipInput(gpio, {"line", "874", c.level});
        EXPECT_EQ(pin.GetPin(), c.state) << c.level;
    }
    Mark();
    std::string out = Console([&] { EXPECT_EQ(pin.SetPin(GPIO_STATE_LOW), 1); });
    // The refusal must come before any write: a result of 1 alone would not show that the line was
    // left untouched.
    EXPECT_TRUE(SysfsWrites().empty());
    EXPECT_NE(out.find(" GPIO direction is input, so StatusIn will not be set."), std::string::npos) << out;
}

TEST_F(GpioTest, FailedReadsAreReportedAsUnknownNotLow)
{
    cGpioProc pin(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_1, "OptionCardId0", GPIO_TYPE_INPUT);
    ChipInput(gpio, {"line", "875", "0"});
    // The fault lasts for one read. The line is low throughout, so only the UNKNOWN result tells
    // the failed read from the good one after it.
    ChipFault(gpio, 875, SimFault_Read, 1);
    EXPECT_EQ(pin.GetPin(), GPIO_STATE_UNKNOWN);
    EXPECT_EQ(pin.GetPin(), GPIO_STATE_LOW);
    // A pin whose set-up failed (export refused) has no value file.
    ChipFault(gpio, 876, SimFault_Write, 1);
    cGpioProc broken(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_2, "OptionCardId1", GPIO_TYPE_INPUT);
    EXPECT_FALSE(broken.IsOpen());
    EXPECT_EQ(broken.GetPin(), GPIO_STATE_UNKNOWN);
    EXPECT_EQ(broken.SetPin(GPIO_STATE_HIGH), 1);
}

TEST_F(GpioTest, WaitForPinLevelPollsEveryTwoMillisecondsUntilTheTimeout)
{
    cGpioProc pin(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_0, "StatusIn", GPIO_TYPE_INPUT);
    ChipInput(gpio, {"line", "874", "0"});
    Mark();
    const uint64_t start = mClock.Now();
    std::string out = Console([&] { EXPECT_EQ(pin.WaitForPinLevel(1, 10), 1); });
    EXPECT_NE(out.find(" - StatusIn pin did not go high before timeout of 10 ms."), std::string::npos) << out;
    const uint64_t waited = mClock.Now() - start;
    // Simulated time, not real time, is measured; the upper bound leaves room for two more 2 ms
    // polls past the 10 ms timeout.
    EXPECT_GE(waited, 10 * kMs);
    EXPECT_LE(waited, 14 * kMs);
    size_t reads = 0;
    for (const SimLogEntry_t& e : mpSim->Image().LogSince(muMark))
        reads += e.slot == gpio && e.op == SimOp_Read ? 1 : 0;
    // Polls at 0, 2, 4, 6 and 8 ms make five reads, and one more at the 10 ms limit makes six.
    EXPECT_GE(reads, 5u);
    EXPECT_LE(reads, 6u);
    // The line rises after 6 ms: the wait ends there.
    mClock.At(mClock.Now() + 6 * kMs, [&] { ChipInput(gpio, {"line", "874", "1"}); });
    const uint64_t again = mClock.Now();
    EXPECT_EQ(pin.WaitForPinLevel(1, 50), 0);
    // With a 2 ms poll the rise at 6 ms is noticed soon after, far short of the 50 ms timeout.
    EXPECT_LE(mClock.Now() - again, 10 * kMs);
    // The line is still high, so any non-zero level such as 255 means high, and a timeout of 0
    // still reads the pin once.
    EXPECT_EQ(pin.WaitForPinLevel(255, 0), 0);
    // A pin that cannot be read never counts as having reached a level.
    ChipFault(gpio, 874, SimFault_Read, -1);
    // Level 0 is the telling choice: a failed read taken as low would end this wait with success.
    EXPECT_EQ(pin.WaitForPinLevel(0, 10), 1);
}

TEST_F(GpioTest, PinTypeTakesOnlyKnownTypes)
{
    cGpioProc pin(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_12, "RedLed", GPIO_TYPE_OUTPUT);
    // The cast forces a value the setter must reject; the type set by the constructor has to
    // survive.
    std::string out = Console([&] { pin.SetPinType(GpioPinTypes_e(3)); });
    EXPECT_EQ(pin.GetPinType(), GPIO_TYPE_OUTPUT);
    EXPECT_NE(out.find("Tried to set invalid pin type 3 for RedLed"), std::string::npos) << out;
    pin.SetPinType(GPIO_TYPE_INOUT);
    EXPECT_EQ(pin.GetPinType(), GPIO_TYPE_INOUT);
}

TEST_F(GpioTest, ExpanderPinsReadModifyWriteTheirPort)
{
    OpenBuses();
    const int exp = Slot("/dev/i2c-1", 0x21);
    SimTca5555State_t& chip = State<SimTca5555State_t>(exp);
    // Making port 1 pin 4 an output clears only its configuration bit.
    cGpioExpTca5555 pdn(0x21, 1, 1, 4, "Option Card PDN Gpio", GPIO_TYPE_OUTPUT);
    // Registers 6 and 7 configure ports 0 and 1, where a set bit means input. Clearing bit 4 turns
    // 0xFF into 0xEF, and port 0 keeps 0xFF.
    EXPECT_EQ(chip.regs[7], 0xEF);
    EXPECT_EQ(chip.regs[6], 0xFF);
    // Presets bit 7 of output port 1 as a neighbour that must survive: 0x80 | 0x10 = 0x90 for
    // high, then back to 0x80 for low.
    chip.regs[3] = 0x80;
    Mark();
    EXPECT_EQ(pdn.SetPin(GPIO_STATE_HIGH), 0);
    EXPECT_EQ(chip.regs[3], 0x90);
    const std::vector<SimAccess_t> log = I2cLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().bytes, (std::vector<uint8_t>{0x03, 0x90})); // the whole output byte
    EXPECT_EQ(pdn.SetPin(GPIO_STATE_LOW), 0);
    EXPECT_EQ(chip.regs[3], 0x80);
    {
        cSimContext ctx(mpSim->Image(), mpSim, exp);
        // Looks at the level on the pin itself, beyond the output register checked above.
        EXPECT_EQ(cSimTca5555::PinLevel(ctx, 1, 4), 0);
    }
    // An input pin reads its port's input register.
    cGpioExpTca5555 headphone(0x21, 1, 0, 6, "Headphone Gpio", GPIO_TYPE_INPUT);
    const struct {
        const char* level;
        GpioPinStates_e state;
    } cases[] = {{"0", GPIO_STATE_LOW}, {"1", GPIO_STATE_HIGH}};
    for (const auto& c : cases) {
        ChipInput(exp, {"pin", "0", "6", c.level});
        EXPECT_EQ(headphone.GetPin(), c.state) << c.level;
    }
    EXPECT_EQ(headphone.SetPin(GPIO_STATE_LOW), 1);
    // A failed read is a failure, not low.
    ChipFault(exp, 0, SimFault_Read, 1);
    EXPECT_EQ(headphone.GetPin(), GPIO_STATE_UNKNOWN);
    // A failed write of the output register is reported.
    ChipFault(exp, 3, SimFault_Write, 1);
    EXPECT_EQ(pdn.SetPin(GPIO_STATE_HIGH), 1);
    // The refused write left the register as it was, with bit 4 still clear.
    EXPECT_EQ(chip.regs[3], 0x80);
}

TEST_F(GpioTest, ExpanderPinOutsideThePortIsRefused)
{
    OpenBuses();
    Mark();
    const struct {
        int port, pin;
    } cases[] = {{2, 9}, {2, 3}, {-1, 0}, {0, 8}};
    // Valid ports are 0 and 1 and valid pins 0 to 7. {2, 3} has only a bad port and {0, 8} only a
    // bad pin, so each limit is tested alone.
    for (const auto& c : cases) {
        cGpioExpTca5555 bad(0x21, 1, c.port, c.pin, "Bad", GPIO_TYPE_OUTPUT);
        EXPECT_EQ(bad.SetPin(GPIO_STATE_HIGH), 1) << c.port << ":" << c.pin;
        EXPECT_EQ(bad.GetPin(), GPIO_STATE_UNKNOWN) << c.port << ":" << c.pin;
    }
    // The mark was set before the objects were built, so this covers the constructors too: a bad
    // pin causes no bus traffic at all.
    EXPECT_TRUE(I2cLog().empty());
}

} // namespace
