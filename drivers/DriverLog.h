#pragma once
// Call-site logging of the driver classes: the class level filters, then the
// message goes out as "<file>|<line>|\"<text>\"". Used inside members of
// classes that have the static mpLogger and mLogLevel.

#include "Logger.h"

#define DRV_LOG(level, Operation, format, ...)                                                       \
    do {                                                                                             \
        if (mpLogger != nullptr && (level) >= mLogLevel)                                             \
            mpLogger->Operation("%s|%u|\"" format "\"", __FILE_NAME__, static_cast<unsigned>(__LINE__), \
                                ##__VA_ARGS__);                                                      \
    } while (0)

#define DRV_DEBUG(format, ...) DRV_LOG(MsgLevel_Debug, Debug, format, ##__VA_ARGS__)
#define DRV_INFO(format, ...) DRV_LOG(MsgLevel_Info, Info, format, ##__VA_ARGS__)
#define DRV_WARN(format, ...) DRV_LOG(MsgLevel_Warn, Warn, format, ##__VA_ARGS__)
#define DRV_ERROR(format, ...) DRV_LOG(MsgLevel_Error, Error, format, ##__VA_ARGS__)
#define DRV_CRITICAL(format, ...) DRV_LOG(MsgLevel_Critical, Critical, format, ##__VA_ARGS__)

// Declares the logging members every driver class carries.
#define DRV_LOG_MEMBERS                                   \
    static Logger* mpLogger;                              \
    static LogLevel_e mLogLevel;                          \
    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
