/*
 * Shows a state number on two GPIO lines, one per LED. SetState filters out repeats and remembers
 * a state only after Drive wrote both lines. The destructor goes to Drive directly, so red is
 * written whatever state was remembered.
 */
#include "boardservice/LedController.h"

#include "GpioProc.h"
#include "Singleton.h"

namespace rackd {

Logger* cLedController::mpLogger = nullptr;
LogLevel_e cLedController::mLogLevel = MsgLevel_Info;

cLedController::cLedController()
{
    mpLogger = Logger::GetInstance();
    mpGreen = std::make_unique<cGpioProc>(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_13, "GreenLed", GPIO_TYPE_OUTPUT);
    mpRed = std::make_unique<cGpioProc>(GPIO_PROC_MODULE_874, GPIO_PROC_PIN_12, "RedLed", GPIO_TYPE_OUTPUT);
    mbCreationFailed = !mpGreen->IsOpen();
    // The remembered state starts at -1, so this first call reaches the lines.
    SetState(kBoth);
}

cLedController::~cLedController() { (void)Drive(kRed); }

cLedController* cLedController::GetInstance()
{
    return cSingleton<cLedController>::GetOrCreate(
        []() -> cLedController* {
            // Owned by the unique_ptr until the check passes: a failed controller is destroyed on
            // return, and its destructor still tries to show red.
            auto controller = std::unique_ptr<cLedController>(new cLedController());
            if (controller->mbCreationFailed) {
                SITE_ERROR("Error while creating Instance.");
                return nullptr;
            }
            return controller.release();
        },
        [](const char* what) { SITE_ERROR("Exception in GetInstance%s.", what); });
}

cLedController* cLedController::Existing() { return cSingleton<cLedController>::Existing(); }
void cLedController::DeleteInstance() { cSingleton<cLedController>::Delete(); }

bool cLedController::Drive(int state)
{
    const bool green = state == kGreen || state == kBoth;
    const bool red = state == kRed || state == kBoth;
    const int rcGreen = mpGreen != nullptr ? mpGreen->SetPin(green ? GPIO_STATE_HIGH : GPIO_STATE_LOW) : 1;
    // Written even when green failed, so one bad line does not hold back the other. A missing pin
    // object counts as a failure.
    const int rcRed = mpRed != nullptr ? mpRed->SetPin(red ? GPIO_STATE_HIGH : GPIO_STATE_LOW) : 1;
    return rcGreen == 0 && rcRed == 0;
}

void cLedController::SetState(int state)
{
    if (state == miState)
        return;
    if (Drive(state))
        miState = state;
    else
        miState = -1; // what the LEDs show is not known: the next call drives them
}

} // namespace rackd
