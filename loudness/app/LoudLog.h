#pragma once
// Call-site logging of the loudness programs' classes: the class level
// filters, then the message goes out as "<file>|<line>|\"<text>\"". Used
// where the static mpLogger and mLogLevel of a class are in scope.

#include "Logger.h"

#define LOUD_LOG(level, Operation, file, format, ...)                                         \
    do {                                                                                      \
        if (mpLogger != nullptr && (level) >= mLogLevel)                                      \
            mpLogger->Operation("%s|%u|\"" format "\"", file, static_cast<unsigned>(__LINE__), \
                                ##__VA_ARGS__);                                               \
    } while (0)

#define LOUD_LOG_DEBUG(file, format, ...) LOUD_LOG(MsgLevel_Debug, Debug, file, format, ##__VA_ARGS__)
#define LOUD_LOG_INFO(file, format, ...) LOUD_LOG(MsgLevel_Info, Info, file, format, ##__VA_ARGS__)
#define LOUD_LOG_WARN(file, format, ...) LOUD_LOG(MsgLevel_Warn, Warn, file, format, ##__VA_ARGS__)
#define LOUD_LOG_ERROR(file, format, ...) LOUD_LOG(MsgLevel_Error, Error, file, format, ##__VA_ARGS__)
#define LOUD_LOG_CRITICAL(file, format, ...) \
    LOUD_LOG(MsgLevel_Critical, Critical, file, format, ##__VA_ARGS__)
