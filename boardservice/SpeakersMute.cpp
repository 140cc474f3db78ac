/*
 * Holds the operator's mute and speaker choices as two packed words and carries them to the
 * preset's routing, the output mixers and the amplifier. SetMeterState only changes the words;
 * Apply acts on them, meter by meter through ApplyUserMutes and ApplySpeakerAssignment, then for
 * the speakers as a whole. SetMeterGain works at once and stores the gain in the preset, where a
 * later ApplySpeakerAssignment picks it up. The mute functions called directly leave both words
 * alone, so the next Apply decides again from the recorded choices.
 */
#include "boardservice/SpeakersMute.h"

#include "AmpClientInterface.h"
#include "Meter.h"
#include "OutputMixerSet.h"
#include "PresetParser.h"
#include "Singleton.h"

namespace rackd {

Logger* cSpeakersMute::mpLogger = nullptr;
LogLevel_e cSpeakersMute::mLogLevel = MsgLevel_Debug;

namespace {

constexpr int kSlot = 0;
constexpr int kLeft = 1;  // speaker channel
constexpr int kRight = 2;

std::shared_ptr<cAudChannelOutputRouting> Speaker(const cPresetParser& preset, int channel)
{
    return preset.GetAudChannelRouting(kSlot, SIOCT_6_35mm, SOT_SPEAKERS, channel);
}

// A null entry counts as not fed, so callers may pass a lookup result unchecked and use the entry
// once this returned true.
bool Feeds(const std::shared_ptr<cAudChannelOutputRouting>& entry, int source)
{
    return entry != nullptr && entry->GetMeterSources().count(source) != 0;
}

void Add(const std::shared_ptr<cAudChannelOutputRouting>& entry, int source)
{
    if (entry != nullptr)
        entry->SetMeterSources(source);
}

void Remove(const std::shared_ptr<cAudChannelOutputRouting>& entry, int source)
{
    if (entry != nullptr)
        entry->RemoveMeterSources(source);
}

} // namespace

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
    // The mask keeps the value inside its two bits; a larger one would spill into the next meter's
    // field.
    const uint32_t assignment =
        static_cast<uint32_t>(cMeter::ConvertToOutputAssignmentsFromSpeakerType(
            static_cast<AudioSpeakerType_e>(speakerType))) & 3u;
    // Clears the meter's field before setting it. Meter 3 sent left (2) clears bits 6 and 7, then
    // sets 2 << 6 = 0x80.
    muAssignments = (muAssignments & ~(3u << (2 * meter))) | (assignment << (2 * meter));
}

void cSpeakersMute::SetMeterGain(int meter, int gainDb, cPresetParser& preset)
{
    // The mask starts all set, so a meter takes no gain until SetMeterState has unmuted it.
    if (meter < 0 || meter >= kMeters || IsMeterMuted(meter) || gainDb == preset.GetVolumeDb(meter, 0))
        return;
    if (cOutputMixerSet* mixers = cOutputMixerSet::GetInstance()) {
        for (const cOutputMixerSet::Output_t& o : cOutputMixerSet::kOutputTable)
            for (int c = 1; c <= o.channels; ++c) {
                // The mixer is addressed by c, the routing by c + routingOffset; the two
                // numberings must not be mixed up.
                const auto entry =
                    preset.GetAudChannelRouting(kSlot, static_cast<SysIOConnectorType_e>(o.connector),
                                                static_cast<SysOutputType_e>(o.outputType), c + o.routingOffset);
                if (Feeds(entry, meter + 1) && entry->isVolumeControl())
                    (void)mixers->SetGainNow(o.connector, o.outputType, c, gainDb, meter); // logged by the mixer
            }
    }
    (void)preset.SetVolumeDb(meter, gainDb); // false only for a meter the preset does not have
}

void cSpeakersMute::ApplySpeakerAssignment(int meter, int assignment, cPresetParser& preset)
{
    const auto left = Speaker(preset, kLeft);
    const auto right = Speaker(preset, kRight);
    const int source = meter + 1;
    // The meter is only moved between the speakers, not brought to them. The cases below add
    // before they remove, so with both entries present the meter still feeds one and a later call
    // can move it back.
    if (!Feeds(left, source) && !Feeds(right, source))
        return;
    cOutputMixerSet* mixers = cOutputMixerSet::GetInstance();
    const double volume = preset.GetVolumeDb(meter, 0);
    auto gain = [&](int channel, double dB) {
        if (mixers != nullptr)
            (void)mixers->SetGainNow(SIOCT_6_35mm, SOT_SPEAKERS, channel, dB, meter); // logged by the mixer
    };
    switch (assignment) {
    // Leaves routing and gains as they are. ApplyUserMutes filters this value out before calling.
    case OPA_NONE: SITE_DEBUG("Ignoring Meter assignment to None for %d", meter); return;
    case OPA_RIGHT:
        Add(right, source);
        Remove(left, source);
        gain(kRight, volume);
        // The other speaker is turned down as well as dropped from the routing, since the routing
        // entry alone does not change the mixer's gain.
        gain(kLeft, kSilentDb);
        return;
    case OPA_LEFT:
        Add(left, source);
        Remove(right, source);
        gain(kLeft, volume);
        gain(kRight, kSilentDb);
        return;
    case OPA_BOTH:
        Add(left, source);
        Add(right, source);
        gain(kLeft, volume);
        gain(kRight, volume);
        return;
    default: SITE_DEBUG("Invalid SpeakerType %d", assignment); return;
    }
}

int cSpeakersMute::ApplyUserMutes(cPresetParser& preset)
{
    cOutputMixerSet* mixers = cOutputMixerSet::GetInstance();
    if (mixers == nullptr)
        return 0;
    int failed = 0;
    for (int m = 0; m < kMeters; ++m) {
        const bool muted = IsMeterMuted(m);
        const int assignment = GetAssignment(m);
        // A muted meter keeps its old routing; its assignment is applied by the first call after
        // it is unmuted.
        if (!muted && assignment != OPA_NONE)
            ApplySpeakerAssignment(m, assignment, preset);
        // Runs for unmuted meters too, which is what lifts an earlier mute. Results are collected,
        // so one failed write does not stop the remaining meters.
        failed |= mixers->MuteMeterInput(m, muted);
    }
    if (failed != 0) {
        SITE_ERROR("UserMutes:: Failed to set user mute value :: 0x%x 0x%x ", muUserMuteMask, muAssignments);
        return 1;
    }
    return 0;
}

void cSpeakersMute::Apply(cPresetParser& preset)
{
    (void)ApplyUserMutes(preset); // a failure is logged there
    // SetMeterState changes bits 0 to 15 only and the upper half starts set, so all ones means all
    // 16 meters are muted. Unmuting meter 2 alone gives 0xFFFFFFFB.
    if (muUserMuteMask == 0xFFFFFFFFu)
        MuteSpeakers();
    else
        UnmuteSpeakers();
}

void cSpeakersMute::MuteSpeakers()
{
    if (cAmpClientInterface* amp = cAmpClientInterface::GetInstance())
        amp->Mute();
    if (cOutputMixerSet* mixers = cOutputMixerSet::GetInstance())
        (void)mixers->ApplySoloMute(true); // register failures are logged by the mixers
}

void cSpeakersMute::UnmuteSpeakers()
{
    if (cAmpClientInterface* amp = cAmpClientInterface::GetInstance())
        amp->Unmute();
    if (cOutputMixerSet* mixers = cOutputMixerSet::GetInstance())
        (void)mixers->ApplySoloMute(false); // logged by the mixers
}

void cSpeakersMute::MuteAll()
{
    MuteSpeakers();
    if (cOutputMixerSet* mixers = cOutputMixerSet::GetInstance())
        (void)mixers->MuteAll(); // logged by the mixers
}

void cSpeakersMute::MuteImmediate()
{
    if (cAmpClientInterface* amp = cAmpClientInterface::GetInstance())
        amp->MuteImmediate();
    if (cOutputMixerSet* mixers = cOutputMixerSet::GetInstance())
        (void)mixers->MuteAll(); // logged by the mixers
}

void cSpeakersMute::InitAmps()
{
    if (cAmpClientInterface* amp = cAmpClientInterface::GetInstance())
        amp->InitAmps();
}

bool cSpeakersMute::UpdateHeadphones()
{
    cAmpClientInterface* amp = cAmpClientInterface::GetInstance();
    // Without an amplifier client the headphones count as unplugged, and the mixers are still told
    // so.
    const bool plugged = amp != nullptr && amp->Update();
    if (cOutputMixerSet* mixers = cOutputMixerSet::GetInstance())
        (void)mixers->ApplyHeadphoneMute(plugged); // logged by the mixers
    return plugged;
}

bool cSpeakersMute::IsMeterMuted(int meter) const
{
    // The range check must come first: a shift by a negative or too large count is undefined. A
    // meter out of range reads as not muted.
    return meter >= 0 && meter < kMeters && (muUserMuteMask & (1u << meter)) != 0;
}

int cSpeakersMute::GetAssignment(int meter) const
{
    return meter >= 0 && meter < kMeters ? static_cast<int>((muAssignments >> (2 * meter)) & 3u) : 0;
}

} // namespace rackd
