/*
 * Takes the levels of the probe's meters from the logic and sends them as one record. Read
 * refreshes the level reader; Publish, called after it in the same tick, joins those levels with
 * the phase mask and the preset count. Both look their objects up on every call and do nothing
 * when one they need is missing.
 */
#include "cardservice/Meters.h"

#include "cardservice/CreationError.h"
#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaPhase.h"
#include "cardservice/Preset.h"
#include "cardservice/ProbeMatrixConfSet.h"
#include "cardservice/PubHandler.h"
#include "MqNames.h"

#include <cstdio>

namespace cardd {

cMeters* cMeters::GetInstance()
{
    return cSingleton<cMeters>::GetOrCreate([] { return new cMeters(); }, PrintCreationException);
}

cMeters* cMeters::Existing() { return cSingleton<cMeters>::Existing(); }
void cMeters::DeleteInstance() { cSingleton<cMeters>::Delete(); }

cMeters::cMeters()
{
    mpLogger = Logger::GetInstance();
    // What the timers read, made before the first tick.
    cFpgaMeters::GetInstance();
    cFpgaPhase::GetInstance();
    cPreset::GetInstance();
    cProbeMatrixConfSet::GetInstance();
}

void cMeters::Read()
{
    cFpgaMeters* meters = cFpgaMeters::Existing();
    // ReadLevels returns true on failure. The enable flag is not tested here, so the levels stay
    // current while publishing is off.
    if (meters != nullptr && cPubHandler::Existing() != nullptr && meters->ReadLevels())
        SITE_DEBUG("Meter levels could not be read");
}

void cMeters::Publish()
{
    cFpgaMeters* meters = cFpgaMeters::Existing();
    cPubHandler* pub = cPubHandler::Existing();
    cFpgaPhase* phase = cFpgaPhase::Existing();
    cProbeMatrixConfSet* matrix = cProbeMatrixConfSet::Existing();
    if (!mbEnabled || meters == nullptr || pub == nullptr || cPreset::Existing() == nullptr || phase == nullptr ||
        matrix == nullptr)
        return;
    // A preset count still at -1 goes in as 4294967295.
    const MeterData_s& record = meters->GetMeterData(phase->GetPhaseMask(), 0, matrix->PresetCount());
    char topic[cPubHandler::kTopicSize];
    // Probe 2 gives "ProbeMeterData-2".
    std::snprintf(topic, sizeof topic, "%s%d", mqnames::kTopicProbeMeterDataPrefix, pub->GetProbeId());
    (void)pub->SendProbeMeterData(0, record, topic);
}

} // namespace cardd
