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

#include "LogRate.h"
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

// Records about outside input (a refused message, a document that does not
// parse): the call site is the record's kind (LogRate.h). The first record
// goes out at once, later ones at most once per cLogRate::kInterval; one that
// ends a stretch of held-back ones comes after a line of the same site that
// counts them. Outside text in the record goes through LogShownText
// (LogText.h) as everywhere.
#define SITE_LOG_LIMITED(level, Operation, format, ...) \
    SITE_LOG_GATED(LOG_SITE_KIND(), level, Operation, format, ##__VA_ARGS__)

// The same with the kind given (LogRate.h): for a helper that several call
// sites share, each passing a kind of its own (LOG_SITE_KIND()).
#define SITE_LOG_GATED(kind, level, Operation, format, ...)                                              \
    do {                                                                                                 \
        unsigned siteHeld_ = 0;                                                                          \
        Logger* siteLogger_ = mpLogger != nullptr && (level) >= mLogLevel ? Logger::GetInstance() : nullptr; \
        if (siteLogger_ != nullptr && LogRateAdmits((kind), &siteHeld_)) {                               \
            if (siteHeld_ != 0)                                                                          \
                siteLogger_->Operation("%s|%u|\"" LOG_HELD_BACK_TEXT "\"", __FILE_NAME__,                   \
                                       static_cast<unsigned>(__LINE__), siteHeld_);                      \
            siteLogger_->Operation("%s|%u|\"" format "\"", __FILE_NAME__, static_cast<unsigned>(__LINE__), \
                                   ##__VA_ARGS__);                                                       \
        }                                                                                                \
    } while (0)

#define SITE_DEBUG_LIMITED(format, ...) SITE_LOG_LIMITED(MsgLevel_Debug, Debug, format, ##__VA_ARGS__)
#define SITE_INFO_LIMITED(format, ...) SITE_LOG_LIMITED(MsgLevel_Info, Info, format, ##__VA_ARGS__)
#define SITE_WARN_LIMITED(format, ...) SITE_LOG_LIMITED(MsgLevel_Warn, Warn, format, ##__VA_ARGS__)
#define SITE_ERROR_LIMITED(format, ...) SITE_LOG_LIMITED(MsgLevel_Error, Error, format, ##__VA_ARGS__)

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

// The same about outside input, at its call site's rate (SITE_LOG_LIMITED).
#define SITE_PLOG_LIMITED(level, Operation, prefix, format, ...)                                          \
    SITE_LOG_GATED(LOG_SITE_KIND(), level, Operation, "%s\" \"" format, prefix, ##__VA_ARGS__)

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
