#pragma once
// The front panels report their own problems as console lines on standard
// output (not as log records): pages, widgets and helpers with the prefix
// "ZEV_ERROR : ", messaging and meter-cluster messages with "ZUZ ERROR : ".
// The text after the prefix is printf-formatted when arguments follow, and
// printed as it stands otherwise.

#include <cstdio>

template <class... Args>
void PrintConsoleLine(const char* prefix, const char* format, Args... args)
{
    std::fputs(prefix, stdout);
    if constexpr (sizeof...(Args) == 0)
        std::fputs(format, stdout);
    else
        std::printf(format, args...);
    std::fflush(stdout);
}

template <class... Args>
void PrintZevError(const char* format, Args... args)
{
    PrintConsoleLine("ZEV_ERROR : ", format, args...);
}

template <class... Args>
void PrintZuzError(const char* format, Args... args)
{
    PrintConsoleLine("ZUZ ERROR : ", format, args...);
}
