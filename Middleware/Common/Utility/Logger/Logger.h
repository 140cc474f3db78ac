#pragma once
// The one logging facility of every program: coloured console lines and, once
// attached, one JSON record per message to the log sink
// (ipc:///run/shm/mq/loggerSinkMq.ipc under the run root).
//
// Call sites filter with their own class level first and pass "%s|%u|" with
// the source file name and line before the message.
//
// Process-wide (cSingleton): GetInstance and every operation may be called
// from several threads; each operation holds the Logger's mutex.

#include "MqSock.h"
#include "Singleton.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

enum MsgLevel_e : uint32_t {
    MsgLevel_Notset = 0,
    MsgLevel_Debug = 10,
    MsgLevel_Info = 20,
    MsgLevel_Warn = 30,
    MsgLevel_Error = 40,
    MsgLevel_Critical = 50,
    MsgLevel_Max = 51,
    MsgLevel_Default = 30,
    MsgLevel_None = 1050,
};
typedef MsgLevel_e LogLevel_e;

enum MsgType_e : uint32_t {
    MsgType_Logging = 0,
    MsgType_Notify = 1,
};

#define LOGGER_PRINTF(f, a) __attribute__((format(printf, f, a)))

class Logger
{
public:
    // The instance, created on first use; null only when it cannot be made.
    static Logger* GetInstance();
    // Detaches from the sink and frees the instance; safe to call twice.
    static void DeleteInstance();

    // Writes the formatted text and "\n" to the stream, unfiltered; returns
    // the number of characters written. On the console (here and in every
    // line below) control characters of the text show as "\xHH"/"\uHHHH"
    // and ill-formed UTF-8 as U+FFFD; sink records carry valid UTF-8.
    static int Fprintf(FILE* stream, const char* format, ...) LOGGER_PRINTF(2, 3);

    void SetLogLevel(MsgLevel_e level);
    MsgLevel_e GetLogLevel() const;
    void SetModuleName(const char* name);
    // The name as set (at most 6 characters); the text stays valid until the
    // next SetModuleName.
    const char* GetModuleName() const { return mName; }
    void AttachConsole() { SetFlag(mConsoleAttached, true); }
    void DetachConsole() { SetFlag(mConsoleAttached, false); }
    bool IsConsoleAttached() const { return mConsoleAttached; }
    void DisableAll() { SetFlag(mDisableAll, true); }
    void EnableAll() { SetFlag(mDisableAll, false); }
    void EnableTimeStamp() { SetFlag(mEnableTimeStamp, true); }
    void DisableTimeStamp() { SetFlag(mEnableTimeStamp, false); }

    // Return the length of the caller's text (sink text when attached, console
    // text otherwise), 0 when filtered, -1 on an internal failure.
    int Critical(const char* format, ...) LOGGER_PRINTF(2, 3);
    int Error(const char* format, ...) LOGGER_PRINTF(2, 3);
    int Warn(const char* format, ...) LOGGER_PRINTF(2, 3);
    int Info(const char* format, ...) LOGGER_PRINTF(2, 3);
    int Debug(const char* format, ...) LOGGER_PRINTF(2, 3);
    // A titled notification: no level filter and no mute.
    int Notify(MsgLevel_e level, const char* title, const char* format, ...) LOGGER_PRINTF(4, 5);

    // Connect the sink socket: true when connected, false when already
    // connected or the connect failed (logged).
    [[nodiscard]] bool AttachMqOverIpc();
    [[nodiscard]] bool AttachMqOverTcp();
    // Always true.
    bool DetachMq();
    bool isMqAttached() const;

    static const char* GetLevelName(MsgLevel_e level);
    static uint64_t GetTimeStampMs();

    // Sends one record {MsgType, Level, Name, Message[, Title]}; true when
    // it was sent, false when nothing was sent.
    bool SendJson(MsgType_e type, MsgLevel_e level, const char* message, const char* title);

private:
    friend class cSingleton<Logger>;
    Logger() = default;
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void SetFlag(bool& flag, bool value);

    int Log(MsgLevel_e level, const char* colour, FILE* stream, bool console,
            const char* format, va_list args);
    bool Attach(const char* endpoint, const char* shown);
    // "<time stamp>|<name>|<level name>|", the start of every line.
    std::string Prefix(MsgLevel_e level) const;
    bool SendJsonLocked(MsgType_e type, MsgLevel_e level, const char* message, const char* title);

    // The streaming programs log from several threads: the buffer, the
    // settings and the socket are shared, so every operation holds this.
    mutable std::recursive_mutex mMutex;
    MqSockPtr mpSock;
    MsgLevel_e mLogLevel = MsgLevel_Default;
    bool mEnableTimeStamp = true;
    bool mConsoleAttached = false;
    bool mDisableAll = false;
    char mName[8] = {};
    char mMsg[2048] = {};
};
