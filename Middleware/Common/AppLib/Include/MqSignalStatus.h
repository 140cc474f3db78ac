#pragma once
// The hardware manager's status document: one JSON object on
// "HwmSignalStatus" (kTopicHwmSignalStatus, the unit's preset) and
// "HwmProbeSDIStatus-<n>" (kTopicHwmProbeSDIStatusPrefix, the probe's input
// matrix), and the same form received on "HwmStatusOrRequest". Rackd writes
// it (rackd::HwmJsonMessageCreater) and reads the request form
// (rackd::cJsonParseHwmMessages); the front panels (cJsonParserSDIStatus),
// Cardcast and the unit's tools read it. The streaming status
// (MqStreamingStatus.h) carries the signal keys too.

namespace mqsignal {

constexpr const char* kPresetCount = "PresetCount";
constexpr const char* kSlot = "Slot";
constexpr const char* kType = "Type";
constexpr const char* kStatus = "Status";
constexpr const char* kRequest = "Request";
// The SDI status words of the audio and the video input (32 bits).
constexpr const char* kEncodedStatus = "EncodedStatus";
constexpr const char* kVidEncodedStatus = "VidEncodedStatus";
constexpr const char* kClkSrcLockStatus = "ClkSrcLockStatus"; // nonzero: locked
constexpr const char* kPresetInputLockStatus = "PresetInputLockStatus";
constexpr const char* kPaStatus = "PaStatus";
constexpr const char* kDolbyChannels = "DolbyChannels";                 // bit per meter
constexpr const char* kZoomableDolbyChannels = "ZoomableDolbyChannels"; // bit per meter
constexpr const char* kIsVideoEnabled = "IsVideoEnabled";
constexpr const char* kDolbyAutoMute = "DolbyAutoMute";
// 1 HLG, 2 HDR10, 3 HDR10+, 4 Dolby Vision; the video input's only in the
// probe's form.
constexpr const char* kHdrStatus = "HdrStatus";
constexpr const char* kVidHdrStatus = "VidHdrStatus";
constexpr const char* kSdiMeterNo = "SDIMeterNo"; // written only when not 0
constexpr const char* kStreamIndices3210 = "StreamIndices3210";
constexpr const char* kStreamIndices7654 = "StreamIndices7654";
// The inputs' formats as texts, or one of the two words below; the stream's
// bit rate and resolution (not in the probe's form).
constexpr const char* kSignalStatusStr = "SignalStatusStr";
constexpr const char* kVidSignalStatusStr = "VidSignalStatusStr";
constexpr const char* kOutStreamBitRate = "OutStreamBitRate";
constexpr const char* kOutStreamResolution = "OutStreamResolution";

// A status text that names no format.
constexpr const char* kSignalLocked = "Signal Locked";
constexpr const char* kSignalUnlocked = "Signal Unlocked";

} // namespace mqsignal
