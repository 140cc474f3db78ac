#pragma once
// Call-site logging of every class that carries the static mpLogger and
// mLogLevel: the class level filters first, then the record goes out as
// "<file>|<line>|\"<text>\"" with the base name of the source file that
// expands the macro (e.g. "MqReactor.cpp") and its line. Used inside members
// of such classes, or where locals of those two names are in scope.
//
// A non-null mpLogger attaches the class to the process's Logger; the record
// goes to the live instance, never through the stored pointer, because
// SingletonRegistry::ResetAll (tests) and exit may delete the Logger while
// the classes' pointers still hold it.

#include "Logger.h"

#define SITE_LOG(level, Operation, format, ...)                                                      \
    do {                                                                                             \
        Logger* siteLogger_ = mpLogger != nullptr && (level) >= mLogLevel ? Logger::GetInstance() : nullptr; \
        if (siteLogger_ != nullptr)                                                                  \
            siteLogger_->Operation("%s|%u|\"" format "\"", __FILE_NAME__, static_cast<unsigned>(__LINE__), \
                                   ##__VA_ARGS__);                                                   \
    } while (0)

#define SITE_DEBUG(format, ...) SITE_LOG(MsgLevel_Debug, Debug, format, ##__VA_ARGS__)
#define SITE_INFO(format, ...) SITE_LOG(MsgLevel_Info, Info, format, ##__VA_ARGS__)
#define SITE_WARN(format, ...) SITE_LOG(MsgLevel_Warn, Warn, format, ##__VA_ARGS__)
#define SITE_ERROR(format, ...) SITE_LOG(MsgLevel_Error, Error, format, ##__VA_ARGS__)
#define SITE_CRITICAL(format, ...) SITE_LOG(MsgLevel_Critical, Critical, format, ##__VA_ARGS__)

// With a category prefix ("I2C Error : ", "GPIO ERROR: "): the prefix and the
// message go out as two quoted pieces separated by one blank,
// "<file>|<line>|\"<prefix>\" \"<text>\"".
#define SITE_PLOG(level, Operation, prefix, format, ...)                                                 \
    do {                                                                                                 \
        Logger* siteLogger_ = mpLogger != nullptr && (level) >= mLogLevel ? Logger::GetInstance() : nullptr;     \
        if (siteLogger_ != nullptr)                                                                      \
            siteLogger_->Operation("%s|%u|\"%s\" \"" format "\"", __FILE_NAME__, static_cast<unsigned>(__LINE__), \
                                   prefix, ##__VA_ARGS__);                                               \
    } while (0)

// Declares the logging members of a class; its source file defines the two
// statics.
#define SITE_LOG_MEMBERS                                  \
    static Logger* mpLogger;                              \
    static LogLevel_e mLogLevel;                          \
    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

// Gives the class Owner, derived from cLogSite<Owner>, its own static logger
// pointer and class level (initially Warn, 30) without definitions in its
// source file. The owner program sets mpLogger.
template <class Owner>
class cLogSite
{
public:
    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

    static Logger* mpLogger;
    static LogLevel_e mLogLevel;
};

template <class Owner>
Logger* cLogSite<Owner>::mpLogger = nullptr;
template <class Owner>
LogLevel_e cLogSite<Owner>::mLogLevel = MsgLevel_Warn;
