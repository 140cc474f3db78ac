#pragma once
// One pin of a TCA5555 16-bit I2C port expander (two 8-bit ports). Registers
// of port p: input p, output 2 + p, polarity 4 + p, configuration 6 + p (a
// set bit makes the pin an input). Setting a pin reads the port's output
// register and writes it back with the pin's bit changed, so two pins of one
// port must not be set from two threads at once.

#include "Gpio.h"
#include "I2cDevice.h"

class cGpioExpTca5555 : public cGpio
{
public:
    // Creates the expander's I2C device under the same name, then Init.
    cGpioExpTca5555(int address, int bus, int port, int pin, const char* name, GpioPinTypes_e type);

    // Writes the pin's direction into the port's configuration register
    // (read-modify-write). 0 on success, 1 on failure.
    [[nodiscard]] int Init();
    // Bit pin of the port's input register (counted I2C read);
    // GPIO_STATE_UNKNOWN when the read fails.
    GpioPinStates_e GetPin() override;
    // Output pins only: read-modify-write of the port's output register.
    [[nodiscard]] int SetPin(GpioPinStates_e state) override;

    int GetPort() const { return miPort; }
    int GetPinIndex() const { return miPin; }
    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    // Port 0-1 and pin 0-7: other pins touch no register (port 2 would
    // otherwise alias port 0).
    [[nodiscard]] bool IsValidPin() const;

    cI2cDevice mDevice;
    int miPort;
    int miPin;
    uint8_t muInputReg;
    uint8_t muOutputReg;
    uint8_t muConfigReg;
};
