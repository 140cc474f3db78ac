#pragma once
// The headphone status: one JSON object on "HwmHeadPhoneStatus"
// (kTopicHwmHeadPhoneStatus), written by the amplifier's client in Rackd
// whenever the headphone socket or the speaker mode changes, read by the
// front panels (cHeadPhoneDetectionStatus).

namespace mqheadphone {

constexpr const char* kIsHeadPhonePlugged = "IsHeadPhonePlugged"; // boolean
constexpr const char* kSpeakerMute = "SpeakerMute";               // the speaker mode, an integer

} // namespace mqheadphone
