#pragma once
// Cardcast's console lines: the shared logger's console form on standard
// output, "<source file>|<line>| <message>".

#include "LogRate.h"
#include "Logger.h"

#define CONSOLE(format, ...)                                                                                   \
    Logger::Fprintf(stdout, "%s|%u| " format, __FILE_NAME__, static_cast<unsigned>(__LINE__), ##__VA_ARGS__)

// A console line about outside input (a server's message, a status
// document): the call site is its kind (LogRate.h), so a flood gives its
// first line at once and later ones at most once per interval, each after a
// line counting those held back.
#define CONSOLE_LIMITED(format, ...) LOG_LIMITED_THROUGH(CONSOLE, LOG_HELD_BACK_TEXT, format, ##__VA_ARGS__)
#define CONSOLE_LIMITED_KIND(kind, format, ...) \
    LOG_LIMITED_KIND_THROUGH(kind, CONSOLE, LOG_HELD_BACK_TEXT, format, ##__VA_ARGS__)
