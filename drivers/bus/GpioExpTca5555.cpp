/*
 * Maps one expander pin onto masked register accesses of its own cI2cDevice. The constructor picks
 * the port's input, output and configuration registers, and Init then writes the direction. GetPin
 * and SetPin reach one bit through ReadReg and WriteReg, which do the masking, so pin errors also
 * count towards the device being declared dead.
 */
#include "GpioExpTca5555.h"

#define GPIO_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "GPIO ERROR: ", format, ##__VA_ARGS__)
#define GPIO_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, "GPIO      : ", format, ##__VA_ARGS__)

Logger* cGpioExpTca5555::mpLogger = nullptr;
LogLevel_e cGpioExpTca5555::mLogLevel = MsgLevel_Warn;

namespace {
constexpr uint8_t kInputReg = 0;
constexpr uint8_t kOutputReg = 2;
constexpr uint8_t kConfigReg = 6;
} // namespace

// Port 1 gives registers 1, 3 and 7. The mask keeps the register number in range for a bad port,
// which IsValidPin then refuses.
cGpioExpTca5555::cGpioExpTca5555(int address, int bus, int port, int pin, const char* name, GpioPinTypes_e type)
    : cGpio(name, GPIO_SOURCE_EXP_TCA5555, type), mDevice(address, bus, name), miPort(port), miPin(pin),
      muInputReg(uint8_t(kInputReg + (port & 1))), muOutputReg(uint8_t(kOutputReg + (port & 1))),
      muConfigReg(uint8_t(kConfigReg + (port & 1)))
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    // A failed set-up is logged; the pin's accesses then fail on their own.
    (void)Init();
}

int cGpioExpTca5555::Init()
{
    GPIO_INFO("Initializing %s (%d:%d)", mcName, miPort, miPin);
    const bool valid = IsValidPin();
    // Shifting only for a valid pin avoids an undefined shift. Port 1, pin 3 as output gives
    // register 7, value 0, mask 0x08.
    const uint8_t bit = valid ? uint8_t(1u << miPin) : 0;
    // A set configuration bit makes the pin an input.
    const I2cRegEntry e{muConfigReg, mePinType == GPIO_TYPE_OUTPUT ? uint8_t(0) : bit, bit};
    if (!valid || mDevice.WriteReg(&e, true) != 0) {
        GPIO_CRITICAL("gpio setup FAILED");
        return 1;
    }
    GPIO_INFO("gpio setup ok.");
    return 0;
}

bool cGpioExpTca5555::IsValidPin() const { return (miPort == 0 || miPort == 1) && miPin >= 0 && miPin <= 7; }

GpioPinStates_e cGpioExpTca5555::GetPin()
{
    if (!IsValidPin())
        return GPIO_STATE_UNKNOWN;
    // ReadReg leaves the bit in place: pin 5 reads as 0x20 or 0, hence the test against zero.
    I2cRegEntry e{muInputReg, 0, uint8_t(1u << miPin)};
    if (mDevice.ReadReg(&e, true) != 0)
        return GPIO_STATE_UNKNOWN;
    return e.value != 0 ? GPIO_STATE_HIGH : GPIO_STATE_LOW;
}

int cGpioExpTca5555::SetPin(GpioPinStates_e state)
{
    if (mePinType == GPIO_TYPE_INPUT) {
        GPIO_CRITICAL(" GPIO direction is input, so %s will not be set.", mcName);
        return 1;
    }
    // GPIO_STATE_UNKNOWN is refused here rather than written as low.
    if (!IsValidPin() || (state != GPIO_STATE_LOW && state != GPIO_STATE_HIGH))
        return 1;
    GPIO_INFO(" Setting Pin %s: %d", mcName, int(state));
    const uint8_t bit = uint8_t(1u << miPin);
    // Read-modify-write of the whole output byte: the other pins keep their levels.
    const I2cRegEntry e{muOutputReg, state == GPIO_STATE_HIGH ? bit : uint8_t(0), bit};
    if (mDevice.WriteReg(&e, false) != 0) {
        GPIO_CRITICAL(" - Gpio pin set error for %s.", mcName);
        return 1;
    }
    GPIO_INFO(" - pin set ok.");
    return 0;
}

// This file's shorthands end here: sources are compiled in batches.
#undef GPIO_CRITICAL
#undef GPIO_INFO
