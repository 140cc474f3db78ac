/*
 * Steps a small state machine that holds back the phase reader until the system status is good,
 * then starts it once and polls it on every later step.
 */
#include "boardservice/PhaseMeters.h"

#include "FpgaPhaseReader.h"
#include "JsonParseSysStatus.h"
#include "Singleton.h"

namespace rackd {

cPhaseMeters* cPhaseMeters::GetInstance() { return cSingleton<cPhaseMeters>::Get(); }
cPhaseMeters* cPhaseMeters::Existing() { return cSingleton<cPhaseMeters>::Existing(); }
void cPhaseMeters::DeleteInstance() { cSingleton<cPhaseMeters>::Delete(); }

void cPhaseMeters::Process()
{
    cFpgaPhaseReader* reader = cFpgaPhaseReader::GetInstance();
    // Each call makes at most one transition: with the status already good, the first three calls
    // reach state 3 and the fourth is the first to poll.
    switch (miPhaseState) {
    case 0:
    case 5: miPhaseState = 1; break;
    case 1:
        if (cJsonParseSysStatus::GetSysStatus())
            miPhaseState = 2;
        break;
    case 2:
        if (reader != nullptr)
            reader->Start();
        miPhaseState = 3;
        break;
    case 3:
        if (reader != nullptr)
            (void)reader->Poll(); // a pair that cannot be read is counted by the reader
        break;
    default: break;
    }
}

} // namespace rackd
