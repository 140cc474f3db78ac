#pragma once
// The streaming status: one JSON object on "HwmStreamingStatus"
// (kTopicHwmStreamingStatus, the main board's states socket), written by
// Rackd (cStreamHandler) and read by Cardcast and Cardd (its clock status);
// Audiocast relays it whole. Members, in this order: MeterSet, ClusterId,
// NoPairs, Start, ClockSignalStatus, CmdTS, StateVal, UID, fup, Streaming,
// IsVideoEnabled, StreamIndices3210, StreamIndices7654, EncodedStatus,
// VidEncodedStatus, HdrStatus, VidHdrStatus, SignalStatusStr,
// VidSignalStatusStr, OutStreamBitRate, OutStreamResolution (the signal
// keys are those of MqSignalStatus.h; IsVideoEnabled is 0 or 1 here, not a
// boolean).

#include "MqSignalStatus.h"

namespace mqstreaming {

// The meter set of the stream being processed (0 the unit's preset, 1 the
// probe preset; 0 before any) and its cluster (0: no stream).
constexpr const char* kMeterSet = "MeterSet";
constexpr const char* kClusterId = "ClusterId";
constexpr const char* kNoPairs = "NoPairs";
constexpr const char* kStart = "Start"; // 1 streaming enabled, 0 not
constexpr const char* kClockSignalStatus = "ClockSignalStatus"; // 1 locked, 0 not
constexpr const char* kCmdTS = "CmdTS";
constexpr const char* kStateVal = "StateVal";
constexpr const char* kUid = "UID"; // the last stream command's user id
constexpr const char* kFup = "fup";
constexpr const char* kStreaming = "Streaming"; // one of the words below

// The application server's stream command, "AppStreamInfo"
// (kTopicAppStreamInfo, read by Rackd's cJsonParseStreamInfo), names the
// stream with the same keys: kStart (a boolean there), kClusterId,
// kMeterSet, kCmdTS and the user id under kUserId.
constexpr const char* kUserId = "UserID";

// The streaming state's words.
constexpr const char* kStreamingEnabled = "Enabled";
constexpr const char* kStreamingDisabled = "Disabled";
constexpr const char* kStreamingLock = "Lock";
constexpr const char* kStreamingWaiting = "Waiting";
constexpr const char* kStreamingInitializing = "Initializing";
constexpr const char* kStreamingProcessing = "Processing";
constexpr const char* kStreamingUnknown = "Unknown";

} // namespace mqstreaming
