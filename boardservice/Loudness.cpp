/*
 * Owns the loudness sets, hands them out by index and runs the first two at each periodic step.
 */
#include "boardservice/Loudness.h"

#include "OptionCard.h"
#include "Singleton.h"

namespace rackd {

// Each set needs its index before its first step, because its topics and its reader programme
// depend on it.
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
    // The unit's own set runs whatever card is fitted.
    mSets[0].Process(true);
    // The analysis card measures the probe's programme itself.
    cOptionCard* card = cOptionCard::GetInstance();
    if (card == nullptr || card->GetCardType() != cOptionCard::kAnalysisCard)
        mSets[1].Process(mbProbeEnabled);
}

} // namespace rackd
