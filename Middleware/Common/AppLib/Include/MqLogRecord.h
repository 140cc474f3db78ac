#pragma once
// The log record: one JSON object per record that a program's Logger sends
// to the log sink (kLoggerSinkTcpPort), read by the sink (the unit's stand-in:
// testsupport's fake log sink).

namespace mqlogrecord {

constexpr const char* kMsgType = "MsgType"; // MsgType_e
constexpr const char* kLevel = "Level";     // LogLevel_e
constexpr const char* kName = "Name";       // the program's name
constexpr const char* kMessage = "Message";
constexpr const char* kTitle = "Title"; // a notice's title (MsgType_Notify) only

} // namespace mqlogrecord
