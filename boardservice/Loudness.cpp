#include "boardservice/Loudness.h"

#include "Singleton.h"

namespace rackd {

cLoudness::cLoudness()
{
    for (uint32_t i = 0; i < kSets; ++i)
        mSets[i].SetIndex(i);
}

cLoudness* cLoudness::GetInstance() { return cSingleton<cLoudness>::Get(); }
cLoudness* cLoudness::Existing() { return cSingleton<cLoudness>::Existing(); }
void cLoudness::DeleteInstance() { cSingleton<cLoudness>::Delete(); }

cLoudnessSet* cLoudness::GetSet(uint32_t index) { return index < kSets ? &mSets[index] : nullptr; }

void cLoudness::Process()
{
    // The sets' state machines (system, configuration, lock, commands, raw
    // blocks) come with the loudness control.
}

} // namespace rackd
