#pragma once
// The hardware manager's status document: one JSON object on
// "HwmSignalStatus" (kTopicHwmSignalStatus, the unit's preset) and
// "HwmProbeSDIStatus-<n>" (kTopicHwmProbeSDIStatusPrefix, the probe's input
// matrix), and the same form received on "HwmStatusOrRequest". Rackd writes
// it (rackd::HwmJsonMessageCreater) and reads the request form
// (rackd::cJsonParseHwmMessages); the front panels (cJsonParserSDIStatus),
// Cardcast and the unit's tools read it. The streaming status
// (MqStreamingStatus.h) carries the signal keys too.

#include <cstdint>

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
// The inputs' HDR codes (kHdrStatus* below); the video input's only in the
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
constexpr const char* kOutStreamResolution = "OutStreamResolution"; // "<width>x<height>", or the word below
constexpr const char* kOutStreamResolutionNone = "None";

// A status text that names no format.
constexpr const char* kSignalLocked = "Signal Locked";
constexpr const char* kSignalUnlocked = "Signal Unlocked";

// The HDR codes of kHdrStatus and kVidHdrStatus; a reader takes any other
// code as no HDR.
constexpr int32_t kHdrStatusNone = 0;
constexpr int32_t kHdrStatusHlg = 1;
constexpr int32_t kHdrStatusHdr10 = 2;
constexpr int32_t kHdrStatusHdr10Plus = 3;
constexpr int32_t kHdrStatusDolbyVision = 4;

} // namespace mqsignal
