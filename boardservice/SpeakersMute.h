#pragma once
// The operator's per-meter choices for the monitoring outputs: which meters
// are muted (the user-mute mask, bit m = meter m, all set at start) and to
// which built-in speaker each meter goes (two bits per meter, bits 2m..2m+1:
// 0 none, 1 right, 2 left, 3 both). The dispatcher records the front panel's
// mute, speaker-assignment and channel-gain requests here; carrying them to
// the output mixers and the amplifier arrives with the output mixers.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"

#include <cstdint>

template <class T> class cSingleton;
class cMeterSet;

namespace rackd {

class cSpeakersMute
{
public:
    static constexpr int kMeters = 16;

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
    // the preset's meter set, changes nothing; otherwise the gain becomes the
    // meter's volume there. (The outputs that take the meter get it with the
    // output mixers.)
    void SetMeterGain(int meter, int gainDb, cMeterSet& meters);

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
