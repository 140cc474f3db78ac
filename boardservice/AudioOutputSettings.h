#pragma once
// Applies the application server's audio-output settings that the
// dispatcher keeps in its request state: the speaker options
// ("AppSpeakerOptions") to the speaker amplifier, the analogue reference
// ("AppAnalogReference") to the output DACs and the logic's input gain. The
// output configuration ("AppAudioOutputConfiguration") is only kept.
//
// Levels are held to what the devices take before any narrowing, so an
// out-of-range value from a message saturates instead of wrapping into some
// other level.
//
// Reactor thread only.

#include "LogSite.h"

#include <cstdint>

class cAnalogReferenceParser;
class cSpeakerOptionsParser;

namespace rackd {

class cAudioOutputSettings
{
public:
    // The amplifier's attenuation range.
    static constexpr int kMinAttenuation = 0;
    static constexpr int kMaxAttenuation = 255;

    // With the amplifier client: treble, bass, low cut, attenuation (the
    // volume reference held to 0..255), the speaker mute mode (0 muted by
    // headphones, 1 never muted, 2 always muted), then "HwmHeadPhoneStatus".
    // Applied whatever the speaker-options parse gave: the record then holds
    // the defaults or what the document carried, as the panels show it.
    static void ApplySpeakerOptions(const cSpeakerOptionsParser& options);

    // 8 - analogue + digital + 20 dB, held to -128..127.
    static int8_t TotalGain(int32_t analog, int32_t digital);
    // Prints the record, then the DACs get attenuation -total and the
    // logic's ADC gain adjustment the total. For a parsed record only.
    static void ApplyAnalogReference(const cAnalogReferenceParser& reference);

    SITE_LOG_MEMBERS
};

} // namespace rackd
