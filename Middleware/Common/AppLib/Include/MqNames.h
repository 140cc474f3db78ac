#pragma once
// Endpoint names, ports, addresses and topics that more than one program (or
// a program and its test fakes) use. Writers, readers and fakes include this
// instead of spelling the texts themselves.

namespace mqnames {

// Board addresses on the internal link.
constexpr const char* kMainBoardAddress = "169.254.2.2";
constexpr const char* kOptionCardAddress = "169.254.2.3";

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
constexpr unsigned kLoudnessDataPortBase = 2300; // + meter set
constexpr const char* kTopicLoudnessData = "LoudnessData";
constexpr const char* kTopicHwmStatusOrRequest = "HwmStatusOrRequest";
constexpr const char* kTopicHwmSetLoudnessCluster = "HwmSetLoudnessCluster";
constexpr const char* kTopicHwmLoudnessCmd = "HwmLoudnessCmd";
constexpr const char* kTopicHwmSetLoudnessConfiguration = "HwmSetLoudnessConfiguration";
constexpr const char* kTopicMXProbeInputDataCmd = "MXProbeInputDataCmd";
constexpr const char* kTopicMXProbeOptInputDataCmd = "MXProbeOptInputDataCmd";
constexpr const char* kTopicAppLoudnessCmd = "AppLoudnessCmd";
constexpr const char* kTopicAppProbeIOMatrixStreamPrefix = "AppProbeIOMatrixStream-"; // + meter set
constexpr const char* kTopicAppProbeSetLuConfPrefix = "AppProbeSetLuConf-";           // + meter set
constexpr const char* kTopicAppIOMXLoudnessCmdPrefix = "AppIOMXLoudnessCmd-";         // + meter set

// Hardware manager states socket.
constexpr const char* kTopicHwmHeadPhoneStatus = "HwmHeadPhoneStatus";

} // namespace mqnames
