#pragma once
// Call-site logging of the parser classes: the class level filters first,
// then the record goes out as "<file>|<line>|\"<text>\"". Used inside member
// functions of classes that have the static mpLogger and mLogLevel.

#include "Logger.h"

namespace parserlog {

// The file name of a __FILE__ path, without its folders.
constexpr const char* FileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/')
            name = p + 1;
    return name;
}

} // namespace parserlog

// Gives the class Owner its own static logger pointer and class level
// (initially Warn, 30). The owner program sets mpLogger when it creates its
// parsers.
template <class Owner>
class cParserLogSite
{
public:
    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

    static Logger* mpLogger;
    static LogLevel_e mLogLevel;
};

template <class Owner>
Logger* cParserLogSite<Owner>::mpLogger = nullptr;
template <class Owner>
LogLevel_e cParserLogSite<Owner>::mLogLevel = MsgLevel_Warn;

#define PARSER_LOG(level, Operation, format, ...)                                             \
    do {                                                                                      \
        if (mpLogger != nullptr && (level) >= mLogLevel)                                      \
            mpLogger->Operation("%s|%u|\"" format "\"", parserlog::FileName(__FILE__),        \
                                static_cast<unsigned>(__LINE__), ##__VA_ARGS__);              \
    } while (0)

#define PARSER_LOG_DEBUG(format, ...) PARSER_LOG(MsgLevel_Debug, Debug, format, ##__VA_ARGS__)
#define PARSER_LOG_ERROR(format, ...) PARSER_LOG(MsgLevel_Error, Error, format, ##__VA_ARGS__)
