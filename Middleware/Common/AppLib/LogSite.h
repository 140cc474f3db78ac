#pragma once
// Call-site logging of this library's classes: the class level filters, then
// the message goes out as "<file>|<line>|\"<text>\"". Used inside member
// functions of classes that have the static mpLogger and mLogLevel.

#include "Logger.h"

#define APPLIB_LOG(level, Operation, file, format, ...)                                       \
    do {                                                                                      \
        if (mpLogger != nullptr && (level) >= mLogLevel)                                      \
            mpLogger->Operation("%s|%u|\"" format "\"", file, static_cast<unsigned>(__LINE__), \
                                ##__VA_ARGS__);                                               \
    } while (0)

#define APPLIB_LOG_DEBUG(file, format, ...) APPLIB_LOG(MsgLevel_Debug, Debug, file, format, ##__VA_ARGS__)
#define APPLIB_LOG_INFO(file, format, ...) APPLIB_LOG(MsgLevel_Info, Info, file, format, ##__VA_ARGS__)
#define APPLIB_LOG_WARN(file, format, ...) APPLIB_LOG(MsgLevel_Warn, Warn, file, format, ##__VA_ARGS__)
#define APPLIB_LOG_ERROR(file, format, ...) APPLIB_LOG(MsgLevel_Error, Error, file, format, ##__VA_ARGS__)
#define APPLIB_LOG_CRITICAL(file, format, ...) APPLIB_LOG(MsgLevel_Critical, Critical, file, format, ##__VA_ARGS__)
