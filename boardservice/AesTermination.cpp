/*
 * Switches the termination of the AES inputs through one GPIO line per input and remembers the
 * state last requested. Construction drives every line high and records it as on, so that the
 * record and the requested levels agree before SetAesTermination starts to skip repeated values.
 */
#include "boardservice/AesTermination.h"

#include "GpioProc.h"
#include "Singleton.h"

namespace rackd {

Logger* cAesTermination::mpLogger = nullptr;
LogLevel_e cAesTermination::mLogLevel = MsgLevel_Warn;

cAesTermination::cAesTermination()
{
    mpLogger = Logger::GetInstance();
    static const char* const kNames[kInputs] = {"AES1Term", "AES2Term", "AES3Term", "AES4Term"};
    for (int i = 0; i < kInputs; ++i) {
        // The pin is computed, so input 1 takes pin 8 and input 4 takes pin 11.
        mpLine[i] = std::make_unique<cGpioProc>(GPIO_PROC_MODULE_890, static_cast<eGpioProcPinNum>(GPIO_PROC_PIN_8 + i),
                                                kNames[i], GPIO_TYPE_OUTPUT);
        (void)mpLine[i]->SetPin(GPIO_STATE_HIGH); // a failure is the GPIO layer's to log
        mbAesTerm[i] = true;
    }
}

cAesTermination::~cAesTermination() = default;

cAesTermination* cAesTermination::GetInstance() { return cSingleton<cAesTermination>::Get(); }
cAesTermination* cAesTermination::Existing() { return cSingleton<cAesTermination>::Existing(); }
void cAesTermination::DeleteInstance() { cSingleton<cAesTermination>::Delete(); }

void cAesTermination::SetAesTermination(int input, bool on)
{
    // The range test comes first, so the array is never indexed with an input outside 1 to 4.
    if (input < 1 || input > kInputs || mbAesTerm[input - 1] == on)
        return;
    mbAesTerm[input - 1] = on;
    SITE_DEBUG("AesStatus: Setting Aes%d Termination to %d", input, on ? 1 : 0);
    (void)mpLine[input - 1]->SetPin(on ? GPIO_STATE_HIGH : GPIO_STATE_LOW);
}

} // namespace rackd
