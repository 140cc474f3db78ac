#pragma once
// The unit's two front status LEDs on GPIO lines 874+13 (green, "GreenLed")
// and 874+12 (red, "RedLed"), showing what the supervisor reports:
//   state 0: both off   (the program leaves on an application command)
//   state 1: red        (system status not healthy; also after exit)
//   state 2: green      (system status healthy)
//   state 3: both on    (from creation until the first system status)
//   any other state: both off.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"

#include <cstdint>
#include <memory>

class cGpioProc;
template <class T> class cSingleton;

namespace rackd {

class cLedController
{
public:
    static constexpr int kOff = 0;
    static constexpr int kRed = 1;
    static constexpr int kGreen = 2;
    static constexpr int kBoth = 3;

    // Created on first use (both LEDs on); null, after Error "Error while
    // creating Instance.", when the green line could not be set up (a later
    // call tries again).
    static cLedController* GetInstance();
    static cLedController* Existing();
    // Shows red (the program is gone) and releases the lines.
    static void DeleteInstance();
    ~cLedController();
    cLedController(const cLedController&) = delete;
    cLedController& operator=(const cLedController&) = delete;

    // Drives green, then red, for the state. Skipped when the LEDs already
    // show it; a state is remembered only when both lines took it, so a
    // failed write is tried again by the next call.
    void SetState(int state);
    int GetState() const { return miState; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cLedController>;
    cLedController();
    // Both lines for the state; true when both writes succeeded.
    bool Drive(int state);

    std::unique_ptr<cGpioProc> mpGreen;
    std::unique_ptr<cGpioProc> mpRed;
    int32_t miState = -1;
    bool mbCreationFailed = false;
};

} // namespace rackd
