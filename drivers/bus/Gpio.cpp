/*
 * Holds what GPIO pins have in common: the name, the stored direction and a polling wait built on
 * the subclass's GetPin.
 */
#include "Gpio.h"

#include "Plat.h"
#include "Timer.h"

#include <cstdio>

#define GPIO_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "GPIO ERROR: ", format, ##__VA_ARGS__)

Logger* cGpio::mpLogger = nullptr;
LogLevel_e cGpio::mLogLevel = MsgLevel_Warn;

cGpio::cGpio(const char* name, GpioSource_e source, GpioPinTypes_e type) : meSource(source), mePinType(type)
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    // Longer names are cut to 15 characters, and a null name becomes empty.
    std::snprintf(mcName, sizeof mcName, "%s", name != nullptr ? name : "");
}

void cGpio::SetPinType(GpioPinTypes_e type)
{
    if (type < GPIO_TYPE_INPUT || type > GPIO_TYPE_INOUT) {
        GPIO_CRITICAL("Tried to set invalid pin type %d for %s", int(type), mcName);
        return;
    }
    // The hardware keeps its direction until the subclass's Init writes it.
    mePinType = type;
}

int cGpio::WaitForPinLevel(int level, uint32_t timeoutMs)
{
    cTimer timer(timeoutMs);
    int last = GPIO_STATE_UNKNOWN; // no reading yet; a failed read stays "no reading"
    // The level is compared before the timer, so a match on the last read returns 0 even if time
    // ran out meanwhile.
    while (last != level) {
        if (timer.IsExpired()) {
            GPIO_CRITICAL(" - %s pin did not go %s before timeout of %u ms.", mcName, level == 1 ? "high" : "low",
                          timeoutMs);
            return 1;
        }
        last = GetPin();
        plat::SleepMs(2);
    }
    return 0;
}

// This file's shorthands end here: sources are compiled in batches.
#undef GPIO_CRITICAL
