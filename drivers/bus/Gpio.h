#pragma once
// One named GPIO pin with a direction, read and set the same way whether it
// sits on a GPIO controller of the system-on-chip (cGpioProc, sysfs) or on an
// I2C port expander (cGpioExpTca5555). Each pin is one object, owned by the
// class that uses the line. Single-threaded; no locking.

#include "LogSite.h"

#include <cstdint>

enum GpioPinTypes_e {
    GPIO_TYPE_INPUT = 0,
    GPIO_TYPE_OUTPUT = 1,
    GPIO_TYPE_INOUT = 2, // accepted by SetPinType; neither class drives it
};

enum GpioPinStates_e {
    GPIO_STATE_LOW = 0,
    GPIO_STATE_HIGH = 1,
    // GetPin could not read the pin. Callers must not take it for low.
    GPIO_STATE_UNKNOWN = 255,
};

enum GpioSource_e {
    GPIO_SOURCE_PROC = 0,         // sysfs
    GPIO_SOURCE_EXP_TCA5555 = 3,  // I2C expander
    GPIO_SOURCE_NUM_SOURCES = 4,
};

class cGpio
{
public:
    static constexpr int kNameLen = 16; // 15 characters and the terminating zero

    cGpio(const char* name, GpioSource_e source, GpioPinTypes_e type);
    virtual ~cGpio() = default;
    cGpio(const cGpio&) = delete;
    cGpio& operator=(const cGpio&) = delete;

    // The pin's level, or GPIO_STATE_UNKNOWN when it could not be read.
    virtual GpioPinStates_e GetPin() = 0;
    // Drives an output pin. 0 on success; 1 when the write failed or the pin
    // is not an output (nothing is written then).
    [[nodiscard]] virtual int SetPin(GpioPinStates_e state) = 0;

    // Stores types 0-2; any other is logged and changes nothing.
    void SetPinType(GpioPinTypes_e type);
    // Reads the pin every 2 ms until it reads level: 0 then, 1 after
    // timeoutMs (plat clock). Level 255 returns 0 at once.
    [[nodiscard]] int WaitForPinLevel(int level, uint32_t timeoutMs);

    const char* GetName() const { return mcName; }
    GpioSource_e GetSource() const { return meSource; }
    GpioPinTypes_e GetPinType() const { return mePinType; }

    SITE_LOG_MEMBERS

protected:
    char mcName[kNameLen] = {};
    GpioSource_e meSource;
    GpioPinTypes_e mePinType;
};
