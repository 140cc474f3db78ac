#pragma once
// The documents the front-panel programs send each other and the hardware
// manager: one JSON object per message, each on its topic (MqNames.h). The
// panels write them (cJsonPublishFpAppSettings, cJsonPublishAppMsgs,
// cJsonPublishPeerMeters, cJsonPublishHwm); the panels and Rackd read them
// (control/ parsers: cJsonParseFpAppMessages and its neighbours, cJsonParseMute,
// cJsonParseChannelGain, cJsonParseAudioSpeakerRoutes). The panels' tests
// hold the forms each writer produces, with their topics, written out whole
// (frontpanel/common/messaging/testing/FpDocuments.cpp). A loudness cluster
// is named with mqloudness::kClusterId, a Dolby zoom pair with
// mqdolbyzoom::kPair.

namespace mqpanel {

// Every request a front panel originates carries it true (the loudness
// configuration request spells it otherwise: MqLoudnessDocuments.h).
constexpr const char* kOriginFromFp = "OriginFromFp";

// "Switch", "ParamSourceName": which program shows, and which asked.
constexpr const char* kAppName = "AppName";
constexpr const char* kShow = "Show";
constexpr const char* kSourceAppName = "SourceAppName";
// "MeterScale", "SourceMeterSet", "SetNumberOfMetersToShow".
constexpr const char* kScale = "Scale";
constexpr const char* kMeterSet = "MeterSet";
constexpr const char* kSetSourceChanConfig = "SetSourceChanConfig";
constexpr const char* kNumMeters = "NumMeters";
// "FpSwitchVideo", "FpResetDolbyGrid", "FpSetDolbyVisualView".
constexpr const char* kShowVideo = "ShowVideo";
constexpr const char* kResetDolbyGrid = "ResetDolbyGrid";
constexpr const char* kVisualiserView = "VisualiserView";
// "SoloChannel", "SoloCluster", "EventLoudnessCluster": the meter pages'
// solo and loudness events.
constexpr const char* kChannelId = "ChannelId";
constexpr const char* kChannelSolo = "ChannelSolo";
constexpr const char* kClusterSolo = "ClusterSolo";
constexpr const char* kLoudnessActivate = "LoudnessActivate";
// "FpRecallLastSource".
constexpr const char* kSourceType = "SourceType";

// The meter requests ("FpReqMuteSettings", "FpSpeakerAssign",
// "FpSpeakerRoute", "FpChannelGainDb", "FpChannelGainFlag"): arrays of all
// 16 meters' values, in the ranged forms with the first and last meter the
// change concerns.
constexpr const char* kMuteSettings = "MuteSettings";
constexpr const char* kSpeakerRoutes = "SpeakerRoutes";
constexpr const char* kChannelGain = "ChannelGain";
constexpr const char* kStartIndex = "StartIndex";
constexpr const char* kEndIndex = "EndIndex";
constexpr const char* kMeterNumber = "MeterNumber";
constexpr const char* kSpeakerAssignmentStr = "SpeakerAssignmentStr";
constexpr const char* kSpeakerAssignment = "SpeakerAssignment";
constexpr const char* kSpeakerCurAssignment = "SpeakerCurAssignment";
constexpr const char* kIsDolbySpkrAssgn = "IsDolbySpkrAssgn";
constexpr const char* kChannelGainDb = "ChannelGainDB";
constexpr const char* kChannelGainFlag = "ChannelGainFlag";
constexpr const char* kDoPublish = "DoPublish"; // Rackd publishes the new state

// The Dolby programs' controls ("DolbyFpControl", "DolbyED2FpControl",
// "DolbyFpLoudness"), which the meter displays relay.
constexpr const char* kDeProgramSelect = "DeProgramSelect";
constexpr const char* kEd2PresentationSelect = "ED2PresentationSelect";
constexpr const char* kDdMixMode = "Dd+MixMode";
constexpr const char* kLoudnessReset = "LoudnessReset";

} // namespace mqpanel
