#pragma once
// Call-site logging with a category prefix ("I2C Error : ", "GPIO ERROR: "):
// the prefix and the message go out as two quoted pieces separated by one
// blank, "<file>|<line>|\"<prefix>\" \"<text>\"". Same filtering as DRV_LOG.

#include "DriverLog.h"

#define DRV_PLOG(level, Operation, prefix, format, ...)                                                  \
    do {                                                                                                 \
        if (mpLogger != nullptr && (level) >= mLogLevel)                                                 \
            mpLogger->Operation("%s|%u|\"%s\" \"" format "\"", __FILE_NAME__, static_cast<unsigned>(__LINE__), \
                                prefix, ##__VA_ARGS__);                                                  \
    } while (0)
