#pragma once
// The loudness documents: one JSON object per message, on three families of
// topics (MqNames.h):
//   command        "AppLoudnessCmd", "AppIOMXLoudnessCmd-<n>", "FpLoudnessCmd",
//                  "HwmLoudnessCmd"
//   cluster        "AppSetLoudnessCluster", "FpSetLoudnessCluster",
//                  "HwmSetLoudnessCluster" (the front panels' "SoloCluster"
//                  and "FpSetLoudPeerCluster" name a cluster the same way)
//   configuration  "AppSetLoudnessConfiguration", "AppProbeSetLuConf-<n>",
//                  "FpSetLoudnessConfiguration", "HwmSetLoudnessConfiguration"
// The application server writes the "App" forms and the menu the "Fp" forms;
// the hardware managers write the "Hwm" forms from what they were sent
// (cLuSettingsCreater); the hardware managers, the loudness programs and the
// menu read them (cLuSettingsParser). The keys and the words that travel in
// them are written here once.

#include "MqPanelDocuments.h"

namespace mqloudness {

// Keys of all three.
constexpr const char* kClusterId = "ClusterId";
constexpr const char* kMeterSet = "MeterSet";
constexpr const char* kCmdTS = "CmdTS";
constexpr const char* kOriginFromFp = mqpanel::kOriginFromFp;
// The user id is written under "UID" and read under "UserID" only, so a
// written id never reaches a reader; peers on both sides rely on the two
// names as they are.
constexpr const char* kUserIdWritten = "UID";
constexpr const char* kUserIdRead = "UserID";
// The menu's configuration request spells its origin flag so; a reader
// takes only kOriginFromFp, so to it the request is not from the front panel.
constexpr const char* kOriginFromFpMenuConfiguration = "OriginFromFP";
// Cardloud's "HwmSetLoudnessConfiguration" wraps the configuration it took
// whole: kClusterId, kMeterSet, kUserIdWritten, then the received document
// under kConf.
constexpr const char* kConf = "Conf";

// The command document's command text, one of the command words below.
constexpr const char* kCommand = "Command";
constexpr const char* kCommandNone = "None"; // no command; no reader acts on it
constexpr const char* kCommandStop = "Stop";
constexpr const char* kCommandPause = "Pause";
constexpr const char* kCommandStart = "Start";
constexpr const char* kCommandPlay = "Play";
constexpr const char* kCommandReset = "Reset";
constexpr const char* kCommandPrint = "Print";

// The configuration document's keys.
constexpr const char* kLraWindow = "LraWindow";
constexpr const char* kAlarmTolerance = "AlarmTolerance";
constexpr const char* kReferenceLevel = "ReferenceLevel";
constexpr const char* kLoudnessWindowTime = "LoudnessWindowTime";
constexpr const char* kLoudnessStandard = "LoudnessStandard";
constexpr const char* kLoudnessWindow = "LoudnessWindow";
constexpr const char* kMode = "Mode";
constexpr const char* kAlarm = "Alarm";

// The words of its four settings.
constexpr const char* kStandardBs1770 = "ITU BS1770-3";
constexpr const char* kStandardR128Plus9 = "EBU R128 (+9)";
constexpr const char* kStandardR128Plus18 = "EBU R128 (+18)";
constexpr const char* kWindowMomentary = "Momentary";
constexpr const char* kWindowShortTerm = "Short Term";
constexpr const char* kWindowCustom = "Custom"; // the window of kLoudnessWindowTime
constexpr const char* kModeContinuous = "Continuous";
constexpr const char* kModeManual = "Manual"; // started and stopped by commands
constexpr const char* kAlarmOver = "Over";
constexpr const char* kAlarmUnder = "Under";
constexpr const char* kAlarmBoth = "Both";
constexpr const char* kAlarmOff = "Off";

} // namespace mqloudness
