#pragma once
// The heartbeat monitor's documents: one JSON object per message.
//   "HbProc" (kTopicHbProc): each program's beat (cHeartBeater), read by
//     the monitor.
//   "HbAppCmd", "HbFwdAppCmd": an application command, kCommand with one of
//     the codes of MqNames.h (kAppCmdReboot, kAppCmdSwUpgrade); the monitor
//     sends the first, a program forwards the second.
//   "HbSysStatusEvent": the system's state (cJsonParseSysStatus).

namespace mqheartbeat {

constexpr const char* kHbKey = "HbKey"; // the program's key
constexpr const char* kVersion = "Version";
constexpr const char* kVersionUnknown = "Unknown"; // a program that names no version
constexpr const char* kState = "State"; // a beat's state, an integer

constexpr const char* kCommand = "Command";

constexpr const char* kSystemStatus = "SystemStatus"; // a text; "Okay..." when the system is well
constexpr const char* kSystemOkay = "Okay";
constexpr const char* kDolbyDecoder = "DolbyDecoder"; // an object with a text kState
constexpr const char* kDecoderProcessing = "Processing";

} // namespace mqheartbeat
