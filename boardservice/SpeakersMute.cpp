#include "boardservice/SpeakersMute.h"

#include "Meter.h"
#include "MeterSet.h"
#include "Singleton.h"

namespace rackd {

Logger* cSpeakersMute::mpLogger = nullptr;
LogLevel_e cSpeakersMute::mLogLevel = MsgLevel_Debug;

cSpeakersMute::cSpeakersMute() { mpLogger = Logger::GetInstance(); }

cSpeakersMute* cSpeakersMute::GetInstance() { return cSingleton<cSpeakersMute>::Get(); }
cSpeakersMute* cSpeakersMute::Existing() { return cSingleton<cSpeakersMute>::Existing(); }
void cSpeakersMute::DeleteInstance() { cSingleton<cSpeakersMute>::Delete(); }

void cSpeakersMute::SetMeterState(int meter, bool muted, int speakerType)
{
    if (meter < 0 || meter >= kMeters)
        return;
    const uint32_t bit = 1u << meter;
    muUserMuteMask = muted ? (muUserMuteMask | bit) : (muUserMuteMask & ~bit);
    const uint32_t assignment =
        static_cast<uint32_t>(cMeter::ConvertToOutputAssignmentsFromSpeakerType(
            static_cast<AudioSpeakerType_e>(speakerType))) & 3u;
    muAssignments = (muAssignments & ~(3u << (2 * meter))) | (assignment << (2 * meter));
}

void cSpeakersMute::SetMeterGain(int meter, int gainDb, cMeterSet& meters)
{
    if (meter < 0 || meter >= kMeters || IsMeterMuted(meter) || gainDb == meters.GetVolumeDb(meter, 0))
        return;
    (void)meters.SetVolumeDb(meter, gainDb); // false only for a meter the set does not have
}

bool cSpeakersMute::IsMeterMuted(int meter) const
{
    return meter >= 0 && meter < kMeters && (muUserMuteMask & (1u << meter)) != 0;
}

int cSpeakersMute::GetAssignment(int meter) const
{
    return meter >= 0 && meter < kMeters ? static_cast<int>((muAssignments >> (2 * meter)) & 3u) : 0;
}

} // namespace rackd
