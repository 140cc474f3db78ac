#pragma once
// What the probe program and its test share beyond the unit's own names.

namespace probe {

constexpr const char* kModuleName = "Probe"; // Logger name and heartbeat key
constexpr const char* kVersion = "1.0";
constexpr const char* kPubEndpoint = "probeStatesPub.ipc";
constexpr const char* kTopicState = "ProbeState";
constexpr unsigned kPublishPeriodMs = 100;
constexpr unsigned kBeatPeriodMs = 1000;

} // namespace probe
