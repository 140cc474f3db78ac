/*
 * Steps the phase reader through a one-way schedule, one state per tick, so that it is polled only
 * after the system status was good and Init has run.
 */
#include "cardservice/Phase.h"

#include "cardservice/CreationError.h"

#include "cardservice/FpgaPhase.h"
#include "JsonParseSysStatus.h"

#include <cstdio>
#include <cstdlib>

namespace cardd {

cPhase* cPhase::GetInstance()
{
    return cSingleton<cPhase>::GetOrCreate([] { return new cPhase(); }, PrintCreationException);
}

cPhase* cPhase::Existing() { return cSingleton<cPhase>::Existing(); }
void cPhase::DeleteInstance() { cSingleton<cPhase>::Delete(); }

cPhase::cPhase()
{
    mpLogger = Logger::GetInstance();
}

void cPhase::UpdatePhase()
{
    cFpgaPhase* reader = cFpgaPhase::Existing();
    if (reader == nullptr) {
        // The reader is made at start-up before this; without it the
        // program cannot be trusted to go on.
        SITE_CRITICAL("(mpFpgaPh != nullptr)");
        std::abort();
    }
    // With the status already good, the first tick leaves Start, the second sees the status, the
    // third calls Init and the fourth polls.
    switch (miState) {
    case Start:
        miState = WaitForSystem;
        break;
    case WaitForSystem:
        if (cJsonParseSysStatus::GetSysStatus())
            miState = InitReader;
        break;
    case InitReader:
        reader->Init();
        miState = Polling;
        break;
    default:
        // Poll returns true on failure; the state stays, so the next tick tries again.
        if (reader->Poll())
            SITE_DEBUG("Phase write pointer could not be read");
        break;
    }
}

} // namespace cardd
