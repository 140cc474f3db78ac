#pragma once
// Cardcast's console lines: the shared logger's console form on standard
// output, "<source file>|<line>| <message>".

#include "Logger.h"

#define CONSOLE(format, ...)                                                                                   \
    Logger::Fprintf(stdout, "%s|%u| " format, __FILE_NAME__, static_cast<unsigned>(__LINE__), ##__VA_ARGS__)
