#pragma once
// The operator's per-meter choices for the monitoring outputs: which meters
// are muted (the user-mute mask, bit m = meter m, all set at start) and to
// which built-in speaker each meter goes (two bits per meter, bits 2m..2m+1:
// 0 none, 1 right, 2 left, 3 both), and each meter's monitoring gain. The
// dispatcher records the front panel's requests here; Apply carries them to
// the output mixers (meter-input mutes of the solo outputs, the speakers'
// mixer gains) and to the speaker amplifier, which is muted exactly while
// every meter is muted.
//
// Meters are 0..15 here; the output routing's meter sources hold m + 1. The
// built-in speakers are the routing entries (slot 0, 6.35 mm, SPEAKERS,
// channel 1 = left, 2 = right).
//
// Process-wide singleton (cSingleton); reactor thread only. A missing
// output-mixer set or amplifier client makes its part a no-op.

#include "LogSite.h"

#include <cstdint>

template <class T> class cSingleton;
class cMeterSet;
class cPresetParser;

namespace rackd {

class cSpeakersMute
{
public:
    static constexpr int kMeters = 16;
    static constexpr double kSilentDb = -70.0; // the speaker a meter is not assigned to

    static cSpeakersMute* GetInstance();
    static cSpeakersMute* Existing();
    static void DeleteInstance();
    cSpeakersMute(const cSpeakersMute&) = delete;
    cSpeakersMute& operator=(const cSpeakersMute&) = delete;

    // Meter 0..15 (others ignored): its mute bit and its two assignment bits
    // from the speaker type (left-side types left, right-side right, centre,
    // LFE and mid-side both, others none). Nothing reaches the outputs here.
    void SetMeterState(int meter, bool muted, int speakerType);
    // Meter 0..15: a muted meter, or a gain equal to the meter's volume in
    // the preset, changes nothing (the gain is not stored either);
    // otherwise every output channel of the preset's routing that takes the
    // meter and follows the volume gets the gain on its mixer at once, and
    // the gain becomes the meter's volume in the preset.
    void SetMeterGain(int meter, int gainDb, cPresetParser& preset);

    // ApplyUserMutes, then the speakers muted when every meter is muted,
    // else unmuted.
    void Apply(cPresetParser& preset);
    // Each unmuted assigned meter's speaker assignment, then each meter's
    // input muted or restored on the solo outputs. 0, or 1 when a mixer
    // write failed (logged once).
    int ApplyUserMutes(cPresetParser& preset);
    // The speakers' routing entries and mixer gains for meter m's
    // assignment; a meter that feeds neither speaker changes nothing.
    void ApplySpeakerAssignment(int meter, int assignment, cPresetParser& preset);

    void MuteSpeakers();
    void UnmuteSpeakers();
    void MuteAll();
    void MuteImmediate();
    void InitAmps();
    // Re-reads the headphone detection and applies the headphone mutes;
    // whether headphones are plugged.
    bool UpdateHeadphones();

    uint32_t GetUserMuteMask() const { return muUserMuteMask; }
    uint32_t GetAssignments() const { return muAssignments; }
    bool IsMeterMuted(int meter) const;
    int GetAssignment(int meter) const;

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cSpeakersMute>;
    cSpeakersMute();

    uint32_t muUserMuteMask = 0xFFFFFFFFu;
    uint32_t muAssignments = 0;
};

} // namespace rackd
