#pragma once
// The Dolby zoom document: one JSON object naming the meter pair whose Dolby
// stream is zoomed. A front panel asks with "DolbyZoomPair"
// (kTopicDolbyZoomPair) and the application server with "AppDolbyZoomPair",
// both carrying kPair alone; Rackd answers on "HwmDlbZoom" and
// "HwmDlbZoomUpdate" with every key below (rackd::HwmJsonMessageCreater).
// Rackd and the front panels read them (cJsonParseCodecviewZoom).

namespace mqdolbyzoom {

constexpr const char* kSlot = "Slot";
constexpr const char* kPair = "Pair";
constexpr const char* kInputSrcIndex = "InputSrcIndex";
constexpr const char* kSourcePair = "SourcePair";
constexpr const char* kPreambleStats = "PreambleStats";
constexpr const char* kConnectorType = "ConnectorType"; // SysIOConnectorType_e
constexpr const char* kInputType = "InputType";         // SysInputType_e
constexpr const char* kIsClckSrcLocked = "IsClckSrcLocked";

} // namespace mqdolbyzoom
