#pragma once
// What the hardware manager has been asked for, as the dispatcher last
// recorded it: the user mutes, the Dolby zoom pair, the preset, the speaker
// options, speaker assignments, channel gains, output configuration,
// loudness request, stream information and analogue reference, and the
// flags that tell the player a request waits for it. The dispatcher fills
// it; the player consumes and clears the flags.
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "AnalogReferenceParser.h"
#include "JsonParseAudioSpeakerRoutes.h"
#include "JsonParseChannelGain.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseLuMessages.h"
#include "JsonParseMute.h"
#include "JsonParseStreamInfo.h"
#include "OutputConfigParser.h"
#include "PresetParser.h"
#include "SpeakerOptionsParser.h"

template <class T> class cSingleton;

namespace rackd {

class cHwmRequestState
{
public:
    static constexpr int kMeters = 16;

    static cHwmRequestState* GetInstance();
    static cHwmRequestState* Existing();
    static void DeleteInstance();
    // The requested preset (makes the state, as GetInstance does).
    static cPresetParser& Preset() { return GetInstance()->mPreset; }
    cHwmRequestState(const cHwmRequestState&) = delete;
    cHwmRequestState& operator=(const cHwmRequestState&) = delete;

    // Meter n (0..15) is user-muted: below the mute count with its bit set.
    bool IsUserMuted(int meter) const;
    // Sets or clears meter n's user-mute bit (below the mute count only).
    void SetUserMuted(int meter, bool muted);

    cJsonParseMute mUserMutes;             // all muted, 16 meters
    cJsonParseCodecviewZoom mDolbyZoom;    // pair -1 until set
    cPresetParser mPreset{kMeters};        // empty until a preset arrives
    cSpeakerOptionsParser mSpeakerOptions; // speaker on, mute with headphones
    cJsonParseAudioSpeakerRoutes mSpeakerAssignment; // 1 even meters, 2 odd
    cJsonParseChannelGain mChannelGains;   // 0 dB
    cOutputConfigParser mOutputConfig;     // "Prefade", "Postfade"
    cLuSettingsParser mLoudness;
    cJsonParseStreamInfo mStreamInfo;      // cluster -1
    cAnalogReferenceParser mAnalogReference; // 4, -16

    bool mbNewPreset = false;
    bool mbMuteRequest = false;
    bool mbSpeakerAssign = false;
    bool mbZoomPairRequest = false;
    bool mbSwitchVideo = false;
    bool mbStreamInfo = false;

private:
    friend class cSingleton<cHwmRequestState>;
    cHwmRequestState();
};

} // namespace rackd
