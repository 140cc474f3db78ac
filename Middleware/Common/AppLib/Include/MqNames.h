#pragma once
// Endpoint names, ports, addresses and topics that more than one program (or
// a program and its test fakes) use. Writers, readers and fakes include this
// instead of spelling the texts themselves.

#include <string>

namespace mqnames {

// Board addresses on the internal link.
constexpr const char* kMainBoardAddress = "169.254.2.2";
constexpr const char* kOptionCardAddress = "169.254.2.3";
// The TCP forms of the log sink and the heartbeat client default to the
// program's own host.
constexpr const char* kLocalHostAddress = "127.0.0.1";

// Every local endpoint name ends with this.
constexpr const char* kIpcSuffix = ".ipc";

// Local endpoint names (in the message folder).
constexpr const char* kLoggerSink = "loggerSinkMq.ipc";
constexpr const char* kHbMonPull = "hbMonPullMq.ipc";
constexpr const char* kHbMonPub = "hbMonPubMq.ipc";
constexpr const char* kHwmStatesIpc = "hwmStatesPub.ipc";

// TCP ports.
constexpr unsigned kLoggerSinkTcpPort = 9000;
constexpr unsigned kHbMonPullPort = 10000;
constexpr unsigned kHbMonPubPort = 10001;
constexpr unsigned kHwmStatesPort = 2000;
constexpr unsigned kAppServerPort = 7000;

// Heartbeat monitor.
constexpr const char* kTopicHbProc = "HbProc";
constexpr const char* kTopicHbReqRepubSysStatus = "HbReqRepubSysStatus";
constexpr const char* kTopicHbFwdAppCmd = "HbFwdAppCmd";
constexpr const char* kTopicHbAppCmd = "HbAppCmd";
constexpr const char* kTopicHbSysStatusEvent = "HbSysStatusEvent";

// Application commands of "HbAppCmd" / "HbFwdAppCmd".
constexpr int kAppCmdReboot = 9;
constexpr int kAppCmdSwUpgrade = 100;

// Loudness: raw blocks from the hardware managers, results and state of the
// loudness programs, and the loudness topics of the application server and
// the main-board hardware manager.
constexpr const char* kHwmStates = kHwmStatesIpc; // the same endpoint
constexpr const char* kAppServer = "appServer.ipc";
constexpr const char* kProbeLuRawDataPubPrefix = "hwmProbeLuRawDataPub-"; // + meter set + ".ipc"
constexpr const char* kTopicProbeLuRawDataPrefix = "ProbeLuRawData-";     // + meter set
constexpr const char* kProg1LoudnessDataPub = "hwmProg1LoudnessDataPub.ipc";
constexpr const char* kProbeLuDataPubPrefix = "hwmProbeLuDataPub-"; // + meter set + ".ipc"
constexpr const char* kTopicLoudnessDspData = "LoudnessDspData";
constexpr const char* kIomxTopicFormat = "IOMX%s_%d";            // topic, meter set
constexpr const char* kIomxRepubTopicFormat = "IOMX%s_Repub_%d"; // topic, meter set
constexpr const char* kLc1LoudnessDataPub = "Lc1LoudnessDataPub.ipc";
constexpr const char* kProbeLc1LoudnessDataPubPrefix = "ProbeLc1LoudnessDataPub-";   // + "m%dc%d.ipc"
constexpr const char* kProbeLc1LoudnessStatePubPrefix = "ProbeLc1LoudnessStatePub-"; // + "m%dc%d.ipc"
constexpr const char* kMeterSetClusterSuffixFormat = "m%uc%u.ipc"; // meter set, cluster
constexpr unsigned kLoudnessDataPortBase = 2300; // + meter set
constexpr const char* kTopicLoudnessData = "LoudnessData";
constexpr const char* kTopicHwmStatusOrRequest = "HwmStatusOrRequest";
constexpr const char* kTopicHwmSetLoudnessCluster = "HwmSetLoudnessCluster";
constexpr const char* kTopicHwmLoudnessCmd = "HwmLoudnessCmd";
constexpr const char* kTopicHwmSetLoudnessConfiguration = "HwmSetLoudnessConfiguration";
// The probe-data switch ("MXProbeInputDataCmd", "MXProbeOptInputDataCmd"): MqProbeDataSwitch.h.
constexpr const char* kTopicMXProbeInputDataCmd = "MXProbeInputDataCmd";
constexpr const char* kTopicMXProbeOptInputDataCmd = "MXProbeOptInputDataCmd";
constexpr const char* kTopicAppLoudnessCmd = "AppLoudnessCmd";
constexpr const char* kTopicAppProbeIOMatrixStreamPrefix = "AppProbeIOMatrixStream-"; // + meter set
constexpr const char* kTopicAppProbeSetLuConfPrefix = "AppProbeSetLuConf-";           // + meter set
// Those of meter set 1, the one probe the main board serves.
constexpr const char* kTopicAppProbeIOMatrixStream1 = "AppProbeIOMatrixStream-1";
constexpr const char* kTopicAppProbeSetLuConf1 = "AppProbeSetLuConf-1";
constexpr const char* kTopicAppIOMXLoudnessCmdPrefix = "AppIOMXLoudnessCmd-";         // + meter set

// Hardware manager states socket.
constexpr const char* kTopicHwmHeadPhoneStatus = "HwmHeadPhoneStatus";

// Main-board hardware manager (Rackd): what it publishes besides the names
// above and below, and what it reads of the application server, the GPI
// command handler and the option card.
constexpr const char* kTopicHwmProbesConf = "HwmProbesConf"; // MqProbesConf.h
constexpr const char* kTopicHwmEncoderLeftTop = "HwmEncoderState_Left-Top";
constexpr const char* kTopicHwmSfpFlowStatus = "HwmSfpFlowStatus";
constexpr const char* kTopicHwmSfpWriteReqStatus = "HwmSfpWriteReqStatus";
constexpr const char* kTopicHwmDlbZoom = "HwmDlbZoom";
constexpr const char* kTopicHwmDlbZoomUpdate = "HwmDlbZoomUpdate";
constexpr const char* kTopicGlblSrcStatus = "GlblSrcStatus";
constexpr const char* kTopicProbeMeterData1 = "ProbeMeterData-1";
constexpr const char* kGpiCmdHandlerPub = "GPICmdHandlerPub.ipc";
constexpr unsigned kOptionCardStatesPort = 2000; // the option card's states, on its address
constexpr const char* kTopicAppVolume = "AppVolume";
constexpr const char* kTopicAppBalance = "AppBalance";
constexpr const char* kTopicAppSysAudioClockRef = "AppSysAudioClockRef";
constexpr const char* kTopicAppSetLoudnessCluster = "AppSetLoudnessCluster";
constexpr const char* kTopicAppSetLoudnessConfiguration = "AppSetLoudnessConfiguration";
// Its "CmdTS" is milliseconds of the wall clock modulo 2^32 (seconds x 1000 does not fit 32 bits).
constexpr const char* kTopicAppStreamInfo = "AppStreamInfo";
constexpr const char* kTopicAppVolumeScaleType = "AppVolumeScaleType";
constexpr const char* kTopicAppSfpIpSettings = "AppSfpIpSettings";
constexpr const char* kTopicAppSfpLoadFirmWare = "AppSfpLoadFirmWare";
constexpr const char* kTopicAppSfpPTPSettings = "AppSfpPTPSettings";
constexpr const char* kTopicAppSfpModuleConfStatus = "AppSfpModuleConfStatus";
constexpr const char* kTopicAppNAInputSignal = "AppNAInputSignal";
constexpr const char* kTopicGPIVolumeSettings = "GPIVolumeSettings";
constexpr const char* kTopicGPIMuteReq = "GPIMuteReq";
constexpr const char* kTopicGPIUnmuteReq = "GPIUnmuteReq";
constexpr const char* kTopicGPIDimReq = "GPIDimReq";
constexpr const char* kTopicGPIUndimReq = "GPIUndimReq";
constexpr const char* kTopicMXOptSDIStatus = "MXOptSDIStatus";


// Front panels. Each front-panel program publishes on its own peer endpoint
// and subscribes to the others'; the menu program also sends on the request
// socket (application server) and on the hardware manager's front-panel
// endpoints. Their keys: MqPanelDocuments.h and the homes it names.
constexpr const char* kTouchdeckPub = "TouchdeckPub.ipc";
constexpr const char* kBarviewLeftPub = "BarviewLeftPub.ipc";
constexpr const char* kBarviewRightPub = "BarviewRightPub.ipc";
constexpr const char* kCodecviewPub = "CodecviewPub.ipc";
constexpr const char* kMetaviewPub = "MetaviewPub.ipc";
constexpr const char* kCodecviewRequest = "CodecviewRequest.ipc";
constexpr const char* kFpMeterPub = "FpMeterPub.ipc";
constexpr const char* kFpRequest = "fpRequest.ipc";
constexpr const char* kHwmMeterDataPub = "hwmMeterDataPub.ipc";
constexpr const char* kNotificationPub = "notificatioMq.ipc";
constexpr const char* kSwInstallerPub = "SwInstallerPub.ipc";
constexpr const char* kSwInstallHandlerPub = "SwInstallHandlerPub.ipc";
constexpr const char* kSysSettings = "sysSettings.ipc";
constexpr const char* kDlbMetadataPub = "dlbMetadataPub.ipc";
constexpr const char* kDolbyZoomAddress = "127.0.0.1";
constexpr unsigned kDolbyZoomPort = 6002;       // the menu's Dolby zoom publisher
constexpr unsigned kDolbyPeerTcpPort = 6003;    // peer and metadata subscribers over TCP
constexpr unsigned kDolbyMetadataPort = 2002;   // the Dolby decoder's metadata
constexpr unsigned kDolbyPersonalizationPort = 2004;

// Front-panel topics read from the hardware manager, the software installer,
// the notification service and the Dolby decoder.
constexpr const char* kTopicMeterData = "MeterData";
constexpr const char* kTopicHwmEncoderRightBottom = "HwmEncoderState_Right-Bottom";
constexpr const char* kTopicHwmEncoderLeftBottom = "HwmEncoderState_Left-Bottom";
constexpr const char* kTopicHwmEncoderRightTop = "HwmEncoderState_Right-Top";
constexpr const char* kTopicHwmDlbZoomVideoLinesBin = "HwmDlbZoomVideoLinesBin";
constexpr const char* kTopicHwmSignalStatus = "HwmSignalStatus";
constexpr const char* kTopicHwmVersionInfo = "HwmVersionInfo";
constexpr const char* kTopicHwmZORVIKOptCardInfo = "HwmZORVIKOptCardInfo";
constexpr const char* kTopicHwmVolume = "HwmVolume";
constexpr const char* kTopicHwmBalance = "HwmBalance";
constexpr const char* kTopicHwmBalanceNoShow = "HwmBalanceNoShow";
constexpr const char* kTopicSiSystemUpdate = "SiSystemUpdate";
constexpr const char* kTopicAppNotification = "AppNotification";
constexpr const char* kTopicDolbyMetadataEvent = "DolbyMetadataEvent";
constexpr const char* kTopicDolbyPersonalizationDataEvent = "DolbyPersonalizationDataEvent";

// Front-panel program names: what "Switch" carries in AppName and
// SourceAppName (the deliverable names, also the heartbeat keys).
constexpr const char* kAppTouchdeck = "Touchdeck";
constexpr const char* kAppBarview = "Barview";
constexpr const char* kAppCodecview = "Codecview";
constexpr const char* kAppMetaview = "Metaview";

// Front-panel peer documents (switch, settings, requests, Dolby control).
constexpr const char* kTopicSwitch = "Switch";
constexpr const char* kTopicMeterScale = "MeterScale";
constexpr const char* kTopicParamSourceName = "ParamSourceName";
constexpr const char* kTopicSourceMeterSet = "SourceMeterSet";
constexpr const char* kTopicSetNumberOfMetersToShow = "SetNumberOfMetersToShow";
constexpr const char* kTopicFpSwitchVideo = "FpSwitchVideo";
constexpr const char* kTopicFpResetDolbyGrid = "FpResetDolbyGrid";
constexpr const char* kTopicFpSetDolbyVisualView = "FpSetDolbyVisualView";
constexpr const char* kTopicDolbyExit = "DolbyExit";
constexpr const char* kTopicDolbyDecoderStatus = "DolbyDecoderStatus";
constexpr const char* kTopicFpReqMuteSettings = "FpReqMuteSettings";
constexpr const char* kTopicFpRecallLastSource = "FpRecallLastSource";
constexpr const char* kTopicFpSpeakerAssign = "FpSpeakerAssign";
constexpr const char* kTopicFpSpeakerRoute = "FpSpeakerRoute";
constexpr const char* kTopicFpChannelGainDb = "FpChannelGainDb";
constexpr const char* kTopicFpChannelGainFlag = "FpChannelGainFlag";
constexpr const char* kTopicFpSetLoudnessCluster = "FpSetLoudnessCluster";
constexpr const char* kTopicDolbyZoomPair = "DolbyZoomPair";
constexpr const char* kTopicDolbyFpControl = "DolbyFpControl";
constexpr const char* kTopicDolbyED2FpControl = "DolbyED2FpControl";
constexpr const char* kTopicDolbyFpLoudness = "DolbyFpLoudness";
// Between the two meter displays, and what they relay for the Dolby meter.
constexpr const char* kTopicSoloCluster = "SoloCluster";
constexpr const char* kTopicSoloChannel = "SoloChannel";
constexpr const char* kTopicEventLoudnessCluster = "EventLoudnessCluster";
constexpr const char* kTopicFpSetLoudPeerCluster = "FpSetLoudPeerCluster";
constexpr const char* kTopicFpSetDolbyProgram = "FpSetDolbyProgram";
constexpr const char* kTopicCodecviewEd2Presentation = "CodecviewEd2Presentation";
constexpr const char* kTopicCodecviewLoudness = "CodecviewLoudness";
// The menu program's requests to the application server (on kFpRequest).
constexpr const char* kTopicFpReqNetworkSettings = "FpReqNetworkSettings";
constexpr const char* kTopicFpPresetRecall = "FpPresetRecall";
constexpr const char* kTopicFpSourceSelect = "FpSourceSelect";
constexpr const char* kTopicFpReqSpeakerOptions = "FpReqSpeakerOptions";
constexpr const char* kTopicFpAnalogReference = "FpAnalogReference";
constexpr const char* kTopicFpSystemUpdate = "FpSystemUpdate";
constexpr const char* kTopicFpDefaultMenuInfo = "FpDefaultMenuInfo";
constexpr const char* kTopicMeterScalesSelect = "BarviewcalesSelect"; // sic: the server's spelling
constexpr const char* kTopicTouchdeckInfo = "TouchdeckInfo";
constexpr const char* kTopicFpReqPhaseIndicatorPairs = "FpReqPhaseIndicatorPairs";
constexpr const char* kTopicFpCommandRequest = "FpCommandRequest";
constexpr const char* kTopicFpUnitSettings = "FpUnitSettings";
constexpr const char* kTopicFpLoudnessCmd = "FpLoudnessCmd";
constexpr const char* kTopicFpSetLoudnessConfiguration = "FpSetLoudnessConfiguration";

// The menu program (Touchdeck): what it reads of the application server on
// kAppServer and of the system settings service on kSysSettings.
constexpr const char* kTopicAppPresetConfiguration = "AppPresetConfiguration";
constexpr const char* kTopicAppSpeakerOptions = "AppSpeakerOptions";
constexpr const char* kTopicAppSettings = "AppSettings";
constexpr const char* kTopicAppHwInformation = "AppHwInformation";
constexpr const char* kTopicAppAudioOutputConfiguration = "AppAudioOutputConfiguration";
constexpr const char* kTopicAppAnalogReference = "AppAnalogReference";
constexpr const char* kTopicAppAvailableGroups = "AppAvailableGroups";
constexpr const char* kTopicAppDolbyDecoderSettings = "AppDolbyDecoderSettings";
constexpr const char* kTopicAppDolbyZoomPair = "AppDolbyZoomPair";
constexpr const char* kTopicAppMeterScalesSelect = "AppMeterScalesSelect";
constexpr const char* kTopicAppUnitSettings = "AppUnitSettings";
constexpr const char* kTopicAppMuteClusters = "AppMuteClusters";
constexpr const char* kTopicAppSoloCluster = "AppSoloCluster";
constexpr const char* kTopicAppSoloMute = "AppSoloMute";
constexpr const char* kTopicAppMenuInfo = "AppMenuInfo";
constexpr const char* kTopicSysNetworkSettings = "SysNetworkSettings";
constexpr const char* kTopicSysSoftwareSettings = "SysSoftwareSettings";

// The meter displays (Barview, one process per display): the display
// names of the command line, the heartbeat keys (each display beats with
// the other's key).
constexpr const char* kBarviewLeftDisplay = "LeftMeterDisplay";
constexpr const char* kBarviewRightDisplay = "RightMeterDisplay";
constexpr const char* kBarviewLeftBeat = "BarviewLeft";
constexpr const char* kBarviewRightBeat = "BarviewRight";

// Streaming publishers: their status topics and endpoints, and what they
// read of the hardware managers (option card: the card's meter data, local;
// main board: over TCP on its own ports).
constexpr const char* kTopicStreamConnStatus = "StreamConnStatus"; // MqStreamConnStatus.h
constexpr const char* kTopicStreamCmdStatus = "StreamCmdStatus";
constexpr unsigned kStreamStatusPortBase = 21000;                          // + probe (option card)
constexpr const char* kHwmProbeMeterDataPubPrefix = "hwmProbeMeterDataPub-"; // + probe + ".ipc"
constexpr const char* kTopicProbeMeterDataPrefix = "ProbeMeterData-";      // + probe
constexpr unsigned kProbeMeterDataPortBase = 2100;                         // + probe (main board)
// The media server the publishers stream to, on the main board's address in
// the demo: its HTTPS and WebSocket port, which the publishers' configuration
// names.
constexpr unsigned kMediaServerPort = 5443;
// "HwmStreamingStatus" (main board's states socket): MqStreamingStatus.h.
constexpr const char* kTopicHwmStreamingStatus = "HwmStreamingStatus";
constexpr const char* kTopicHwmProbeSDIStatusPrefix = "HwmProbeSDIStatus-"; // + probe
constexpr const char* kTopicHwmDolbyDetectionStatus = "HwmDolbyDetectionStatus";
constexpr const char* kTopicIomxDolbyDetectionStatus = "IOMXHwmDolbyDetectionStatus_1";
constexpr const char* kTopicIomxDolbyDetectionStatusRepub = "IOMXHwmDolbyDetectionStatus_Repub_1";
constexpr const char* kTopicDispMtrs2FpgaMtrs = "DispMtrs2FpgaMtrs-1";
// The main board's publisher: its status endpoint in the message folder.
constexpr const char* kWebRtcAppPubPrefix = "WebRTCAppPub-"; // + stream + ".ipc"

// The local endpoint name of one meter set: prefix + n + ".ipc".
inline std::string MeterSetIpcName(const char* prefix, unsigned meterSet)
{
    return prefix + std::to_string(meterSet) + kIpcSuffix;
}

} // namespace mqnames
