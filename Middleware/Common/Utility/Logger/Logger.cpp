#include "Logger.h"

#include "LogText.h"
#include "MqEndpoint.h"
#include "MqLogRecord.h"
#include "MqNames.h"

#include <czmq.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <exception>
#include <new>
#include <string>

namespace {

constexpr const char* kReset = "\n\033[0m";

struct LevelStyle
{
    MsgLevel_e level;
    const char* colour;
    bool toStderr;
    bool always; // written whether or not the console is attached
};

constexpr LevelStyle kCritical{MsgLevel_Critical, "\033[1;7m", true, true};
constexpr LevelStyle kError{MsgLevel_Error, "\033[1;31m", true, false};
constexpr LevelStyle kWarn{MsgLevel_Warn, "\033[1;33m", true, false};
constexpr LevelStyle kInfo{MsgLevel_Info, "\033[1;32m", false, false};
constexpr LevelStyle kDebug{MsgLevel_Debug, "\033[0;1m", false, false};
constexpr const char* kNotifyColour = "\033[0;33m";

// The whole formatted text, however long.
std::string Formatted(const char* format, va_list args) LOGGER_PRINTF(1, 0);
std::string Formatted(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_copy(copy, args);
    vsnprintf(&text[0], text.size(), format, copy);
    va_end(copy);
    text.resize(static_cast<size_t>(n));
    return text;
}

// A console line: its colour and prefix, the text with what a terminal would
// act on made visible, the reset. Returns the length of the text as given.
int ConsoleLine(FILE* stream, const char* colour, const char* prefix, const char* format, va_list args)
    LOGGER_PRINTF(4, 0);
int ConsoleLine(FILE* stream, const char* colour, const char* prefix, const char* format, va_list args)
{
    const std::string text = Formatted(format, args);
    fprintf(stream, "%s%s%s%s", colour, prefix, LogVisibleText(text).c_str(), kReset);
    return static_cast<int>(text.size());
}

} // namespace

Logger* Logger::GetInstance()
{
    return cSingleton<Logger>::GetOrCreate(
        [] {
            // CZMQ registers its own shutdown with atexit when it starts.
            // Starting it before the instance is registered makes the
            // instance's deletion run before that shutdown, while the sink
            // socket can still be closed (otherwise CZMQ reports it dangling
            // and the later close touches a freed socket).
            zsys_init();
            return new Logger();
        },
        [](const char* what) { Fprintf(stderr, "%s|%u| \"Exception %s\"", "Logger.h", __LINE__, what); });
}

void Logger::DeleteInstance()
{
    cSingleton<Logger>::Delete();
}

Logger::~Logger()
{
    DetachMq();
}

int Logger::Fprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = LogVisibleText(Formatted(format, args));
    va_end(args);
    return fprintf(stream, "%s\n", text.c_str());
}

void Logger::SetLogLevel(MsgLevel_e level)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mLogLevel = level;
}

MsgLevel_e Logger::GetLogLevel() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mLogLevel;
}

void Logger::SetFlag(bool& flag, bool value)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    flag = value;
}

bool Logger::isMqAttached() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mpSock != nullptr;
}

void Logger::SetModuleName(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    memset(mName, 0, sizeof(mName));
    if (name != nullptr)
        strncpy(mName, name, sizeof(mName) - 1);
    mName[6] = '\0'; // a program's short name has at most 6 characters
}

const char* Logger::GetLevelName(MsgLevel_e level)
{
    switch (level) {
    case MsgLevel_Notset: return "NOTSET";
    case MsgLevel_Debug: return "DEBUG";
    case MsgLevel_Info: return "INFO";
    case MsgLevel_Warn: return "WARN";
    case MsgLevel_Error: return "ERROR";
    case MsgLevel_Critical: return "CRITICAL";
    default: return "";
    }
}

std::string Logger::Prefix(MsgLevel_e level) const
{
    char prefix[64];
    snprintf(prefix, sizeof prefix, "%llu|%s|%s|", static_cast<unsigned long long>(GetTimeStampMs()), mName,
             GetLevelName(level));
    return prefix;
}

uint64_t Logger::GetTimeStampMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Whole milliseconds, truncated: never a rounding into the next one.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The caller's format: Log is the end of the printf-like writers, whose own
// declarations have the format checked.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
int Logger::Log(MsgLevel_e level, const char* colour, FILE* stream, bool console,
                const char* format, va_list args)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    try {
        if (mLogLevel > level || mDisableAll)
            return 0;
        int result = 0;
        if (console)
            result = ConsoleLine(stream, colour, Prefix(level).c_str(), format, args);
        if (!isMqAttached())
            return result;
        memset(mMsg, 0, sizeof(mMsg));
        int prefix = snprintf(mMsg, sizeof(mMsg) - 1, "%llu|%s|%s|",
                              static_cast<unsigned long long>(GetTimeStampMs()), mName,
                              GetLevelName(level));
        if (prefix < 0 || prefix >= static_cast<int>(sizeof(mMsg)) - 1)
            prefix = static_cast<int>(strlen(mMsg));
        va_list copy;
        va_copy(copy, args);
        result = vsnprintf(mMsg + prefix, sizeof(mMsg) - 1 - prefix, format, copy);
        va_end(copy);
        SendJsonLocked(MsgType_Logging, level, mMsg, nullptr);
        return result;
    } catch (const std::exception& e) {
        Fprintf(stderr, "%s|%u| \"Exception %s\"", "Logger.cpp", __LINE__, e.what());
        return -1;
    }
}
#pragma GCC diagnostic pop

#define LOGGER_LEVEL_OPERATION(Name, style)                                                   \
    int Logger::Name(const char* format, ...)                                                 \
    {                                                                                         \
        va_list args;                                                                         \
        va_start(args, format);                                                               \
        int n = Log(style.level, style.colour, style.toStderr ? stderr : stdout,              \
                    style.always || mConsoleAttached, format, args);                          \
        va_end(args);                                                                         \
        return n;                                                                             \
    }

LOGGER_LEVEL_OPERATION(Critical, kCritical)
LOGGER_LEVEL_OPERATION(Error, kError)
LOGGER_LEVEL_OPERATION(Warn, kWarn)
LOGGER_LEVEL_OPERATION(Info, kInfo)
LOGGER_LEVEL_OPERATION(Debug, kDebug)

int Logger::Notify(MsgLevel_e level, const char* title, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    va_list args;
    va_start(args, format);
    int result = -1;
    try {
        if (isMqAttached()) {
            memset(mMsg, 0, sizeof(mMsg));
            result = vsnprintf(mMsg, sizeof(mMsg) - 1, format, args);
            SendJsonLocked(MsgType_Notify, level, mMsg, title);
        } else {
            result = ConsoleLine(stderr, kNotifyColour, Prefix(level).c_str(), format, args);
        }
    } catch (const std::exception& e) {
        Fprintf(stderr, "%s|%u| \"Exception %s\"", "Logger.cpp", __LINE__, e.what());
        result = -1;
    }
    va_end(args);
    return result;
}

bool Logger::SendJson(MsgType_e type, MsgLevel_e level, const char* message, const char* title)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return SendJsonLocked(type, level, message, title);
}

bool Logger::SendJsonLocked(MsgType_e type, MsgLevel_e level, const char* message,
                            const char* title)
{
    try {
        if (message == nullptr || !isMqAttached())
            return false;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key(mqlogrecord::kMsgType);
        writer.Int(static_cast<int>(type));
        writer.Key(mqlogrecord::kLevel);
        writer.Int(static_cast<int>(level));
        writer.Key(mqlogrecord::kName);
        writer.String(LogValidUtf8(mName, strlen(mName)).c_str());
        // Texts from outside (topics, documents) may hold any bytes: the
        // record stays valid UTF-8 JSON whatever they are.
        writer.Key(mqlogrecord::kMessage);
        writer.String(LogValidUtf8(message, strlen(message)).c_str());
        if (type == MsgType_Notify && title != nullptr) {
            writer.Key(mqlogrecord::kTitle);
            writer.String(LogValidUtf8(title, strlen(title)).c_str());
        }
        writer.EndObject();
        return zstr_send(mpSock.get(), buffer.GetString()) == 0;
    } catch (const std::exception& e) {
        Fprintf(stderr, "%s|%u| \"Exception %s\"", "Logger.cpp", __LINE__, e.what());
        return false;
    }
}

bool Logger::Attach(const char* endpoint, const char* shown)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    try {
        if (mpSock != nullptr) {
            Error("Seems this instance already connected to %s", shown);
            return false;
        }
        zsock_t* sock = MqNewSock(ZMQ_PUSH);
        if (sock == nullptr)
            return false;
        // A sink that is absent or slow must never block a program: once the
        // queue is full a record is dropped instead of waiting for room.
        zsock_set_sndtimeo(sock, 0);
        // The last records of a program that is ending (the reason it ends)
        // get a short while to reach the sink when it is detached.
        zsock_set_linger(sock, 200);
        Debug("Tryig to connect %s", shown);
        if (zsock_connect(sock, "%s", endpoint) != 0) {
            zsock_destroy(&sock);
            Error("Failed to connect to %s", shown);
            return false;
        }
        mpSock.reset(sock);
        Info("Connected to %s", shown);
        return true;
    } catch (const std::exception& e) {
        Fprintf(stderr, "%s|%u| \"Exception %s\"", "Logger.cpp", __LINE__, e.what());
        return false;
    }
}

bool Logger::AttachMqOverIpc()
{
    const std::string endpoint = MqIpcEndpoint(mqnames::kLoggerSink);
    // The shown text is the endpoint itself: "ipc://<folder>/<name>".
    return Attach(endpoint.c_str(), endpoint.c_str());
}

bool Logger::AttachMqOverTcp()
{
    const std::string endpoint = MqTcpEndpoint(mqnames::kLocalHostAddress, mqnames::kLoggerSinkTcpPort);
    return Attach(endpoint.c_str(), endpoint.c_str());
}

bool Logger::DetachMq()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mpSock.reset();
    return true;
}

// This file's shorthands end here: sources are compiled in batches.
#undef LOGGER_LEVEL_OPERATION
