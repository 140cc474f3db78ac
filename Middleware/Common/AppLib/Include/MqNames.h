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

} // namespace mqnames
