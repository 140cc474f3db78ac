#pragma once
// The speaker options and the reference levels: JSON objects the menu
// sends as requests ("FpReqSpeakerOptions", "FpAnalogReference") and the
// application server sends as settings; Rackd reads them
// (cSpeakerOptionsParser, cAnalogReferenceParser). Both carry
// mqpanel::kOriginFromFp. The output configuration
// ("AppAudioOutputConfiguration", read by Rackd and the menu with
// cOutputConfigParser) names each analogue output's mute mode, one of the
// words below, and carries mqpanel::kOriginFromFp too.

namespace mqspeaker {

constexpr const char* kDelayMs = "DelayMs";
constexpr const char* kTrebleDb = "TrebleDb";
constexpr const char* kBassDb = "BassDb";
constexpr const char* kVolumeReference = "VolumeReference";
constexpr const char* kAlwaysOn = "AlwaysOn"; // the menu's request; the settings carry kSpeakerOn
constexpr const char* kSpeakerOn = "SpeakerOn";
constexpr const char* kLowCutOn = "LowCutOn";
constexpr const char* kSpeakerMute = "SpeakerMute"; // a text here (the headphone status's is a number)
constexpr const char* kSave = "Save";

// The reference levels: an object of the two levels.
constexpr const char* kReferenceLevel = "ReferenceLevel";
constexpr const char* kAnalog = "Analog";
constexpr const char* kDigital = "Digital";

// The output configuration: the two outputs and their mute modes.
constexpr const char* kDb25 = "DB25";
constexpr const char* kXlr = "XLR";
constexpr const char* kMutePrefade = "Prefade";
constexpr const char* kMutePostfade = "Postfade";
constexpr const char* kMuteAlways = "AlwaysMute";

} // namespace mqspeaker
