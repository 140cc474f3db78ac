#pragma once
// The front panels report their own problems as console lines on standard
// output (not as log records): pages, widgets and helpers with the prefix
// "ZEV_ERROR : ", messaging and meter-cluster messages with "ZUZ ERROR : ".
// The names the pages and widgets use for the framework's one console-line
// writer (FpConsole.h): the text after the prefix is printf-formatted when
// arguments follow, and printed as it stands otherwise.

#include "FpConsole.h"

template <class... Args>
void PrintConsoleLine(const char* prefix, const char* format, Args... args)
{
    FpConsoleLine(prefix, format, args...);
}

template <class... Args>
void PrintZevError(const char* format, Args... args)
{
    FpZevError(format, args...);
}

template <class... Args>
void PrintZuzError(const char* format, Args... args)
{
    FpZuzError(format, args...);
}
