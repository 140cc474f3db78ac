#pragma once
// The phase reader's schedule, stepped by the 100 ms phase timer: it waits
// for the unit's system status "Okay" ("HbSysStatusEvent"), then resets the
// reader once and polls it every tick from then on.
//
// Process-wide (cSingleton); reactor thread only.

#include "LogSite.h"
#include "Singleton.h"

namespace cardd {

class cPhase : public cLogSite<cPhase>
{
public:
    enum State_e { Start = 0, WaitForSystem = 1, InitReader = 2, Polling = 3 };

    static cPhase* GetInstance();
    static cPhase* Existing();
    static void DeleteInstance();

    // One tick. The phase reader must exist (a fault otherwise).
    void UpdatePhase();
    int GetState() const { return miState; }

private:
    friend class cSingleton<cPhase>;
    cPhase();
    ~cPhase() = default;
    cPhase(const cPhase&) = delete;
    cPhase& operator=(const cPhase&) = delete;

    int miState = Start;
};

} // namespace cardd
