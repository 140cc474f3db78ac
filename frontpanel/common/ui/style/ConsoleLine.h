#pragma once
// The front panels report their own problems as console lines on standard
// output (not as log records): pages, widgets and helpers with the prefix
// "ZEV_ERROR : ", messaging and meter-cluster messages with "ZUZ ERROR : ".
// The text after the prefix is printf-formatted.

#include <cstdio>

template <class... Args>
void PrintZevError(const char* format, Args... args)
{
    std::fputs("ZEV_ERROR : ", stdout);
    std::printf(format, args...);
    std::fflush(stdout);
}

inline void PrintZevError(const char* text)
{
    std::fputs("ZEV_ERROR : ", stdout);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

template <class... Args>
void PrintZuzError(const char* format, Args... args)
{
    std::fputs("ZUZ ERROR : ", stdout);
    std::printf(format, args...);
    std::fflush(stdout);
}

inline void PrintZuzError(const char* text)
{
    std::fputs("ZUZ ERROR : ", stdout);
    std::fputs(text, stdout);
    std::fflush(stdout);
}
