#pragma once
// The application server's probe-data switch: "MXProbeInputDataCmd"
// (kTopicMXProbeInputDataCmd) to the main board's programs and
// "MXProbeOptInputDataCmd" (kTopicMXProbeOptInputDataCmd) to the option
// card's, written as one JSON object with a boolean kEnable
// (cProbeDataSwitch::Document). The readers do not parse it: the switch is
// on when the text holds "true" anywhere (cProbeDataSwitch::Read).

namespace mqprobedata {

constexpr const char* kEnable = "Enable";

} // namespace mqprobedata
