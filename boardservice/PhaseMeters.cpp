#include "boardservice/PhaseMeters.h"

#include "Singleton.h"

namespace rackd {

cPhaseMeters* cPhaseMeters::GetInstance() { return cSingleton<cPhaseMeters>::Get(); }
cPhaseMeters* cPhaseMeters::Existing() { return cSingleton<cPhaseMeters>::Existing(); }
void cPhaseMeters::DeleteInstance() { cSingleton<cPhaseMeters>::Delete(); }

void cPhaseMeters::Process()
{
    // Comes with the phase meters.
}

} // namespace rackd
