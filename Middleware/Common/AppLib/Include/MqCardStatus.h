#pragma once
// Two status documents between the boards, one JSON object each:
//   "MXOptSDIStatus" (kTopicMXOptSDIStatus): an SDI input of the option card,
//     written by Cardd (cSdiStatus), read by Rackd
//     (rackd::cJsonParseHwmMessages::ParseOptSdiStatus);
//   "GlblSrcStatus" (kTopicGlblSrcStatus): the main board's source status,
//     written by Rackd, read by Cardd (cHwmJsonMessageParser).

namespace mqcardstatus {

constexpr const char* kStatus = "Status"; // the SDI status word; the source status code
constexpr const char* kSlot = "Slot";
constexpr const char* kCage = "Cage";
constexpr const char* kIndex = "Index";
constexpr const char* kConnType = "ConnType";
constexpr const char* kStatusStr = "StatusStr";

} // namespace mqcardstatus
