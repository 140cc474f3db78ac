/*
 * Reads and sends one set of loudness values per Publish call, looking up the reader, publisher
 * and probe matrix afresh through Existing, so none is created here.
 */
#include "cardservice/Loudness.h"

#include "cardservice/CreationError.h"
#include "cardservice/ProbeMatrixConfSet.h"
#include "cardservice/PubHandler.h"
#include "MqNames.h"

#include <cstdio>

namespace cardd {

cLoudness* cLoudness::GetInstance()
{
    return cSingleton<cLoudness>::GetOrCreate([] { return new cLoudness(); }, PrintCreationException);
}

cLoudness* cLoudness::Existing() { return cSingleton<cLoudness>::Existing(); }
void cLoudness::DeleteInstance() { cSingleton<cLoudness>::Delete(); }

void cLoudness::Publish()
{
    cFpgaLoudness* reader = cFpgaLoudness::Existing();
    cPubHandler* pub = cPubHandler::Existing();
    cProbeMatrixConfSet* matrix = cProbeMatrixConfSet::Existing();
    if (reader == nullptr || pub == nullptr || matrix == nullptr)
        return;
    // Fills the member arrays that the send below passes on, so it has to come first.
    reader->GetData(0, mSums, mPeaks);
    char topic[cPubHandler::kTopicSize];
    // For probe id 2 the topic is the prefix followed by 2.
    std::snprintf(topic, sizeof topic, "%s%d", mqnames::kTopicProbeLuRawDataPrefix, pub->GetProbeId());
    (void)pub->SendLoudnessRawData(0, mSums, mPeaks, matrix->PresetCount(), topic);
}

} // namespace cardd
