#pragma once
// One record as the log sink receives it: a single frame holding the JSON
// object {MsgType, Level, Name, Message[, Title]}.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct SinkRecord
{
    std::string raw;    // the frame as received
    std::chrono::steady_clock::time_point received{}; // set by the fake
    bool valid = false; // a JSON object with MsgType, Level (integers), Name and Message (texts)
    int msgType = -1;   // 0 log message, 1 notification
    int level = -1;     // 10 Debug ... 50 Critical
    std::string name;
    std::string message;
    std::optional<std::string> title;
};

// Never throws; a malformed frame gives valid == false with `raw` kept.
SinkRecord ParseSinkRecord(const std::string& frame);

// The parts of a log message's text:
//   "<ms>|<name>|<LEVEL>|<body>", and in a body written by a call site
//   "<file>|<line>|\"<text>\"".
struct SinkMessageParts
{
    uint64_t timeMs = 0;
    std::string name;
    std::string levelName;
    std::string body;
    // Filled when the body has the call-site form.
    bool hasCallSite = false;
    std::string file;
    unsigned line = 0;
    std::string text; // without the enclosing quotes
};

std::optional<SinkMessageParts> SplitSinkMessage(const std::string& message);

} // namespace testsupport
