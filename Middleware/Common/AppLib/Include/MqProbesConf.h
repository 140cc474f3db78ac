#pragma once
// The meter sets of the unit: one JSON object on "HwmProbesConf"
// (kTopicHwmProbesConf, the main board's states socket), written by Rackd
// (cJsonParser::PublishProbesConf) for the application server. Members, in
// this order, each an unsigned number: the bar-meter sets and their
// channels, the probe meter sets and their channels.

namespace mqprobesconf {

constexpr const char* kNoBarviewSets = "NoBarviewSets";
constexpr const char* kChannelsPerBarviewSet = "ChannelsPerBarviewSet";
constexpr const char* kNoProbesMetersSets = "NoProbesMetersSets";
constexpr const char* kChannelsPerProbeMetersSet = "ChannelsPerProbeMetersSet";

} // namespace mqprobesconf
