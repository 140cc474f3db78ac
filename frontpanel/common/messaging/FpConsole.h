#pragma once
// Console lines of the front-panel framework. The front panels report their
// own problems on standard output, not as log records: messaging classes
// with the prefix "ZUZ ERROR : ", pages and helpers with "ZEV_ERROR : ". The
// text after the prefix is printf-formatted and printed as given (the
// callers' texts carry their own line ends where they have one).

#include <cstdio>
#include <cstdlib>

template <class... Args>
void FpConsoleLine(const char* prefix, const char* format, Args... args)
{
    std::fputs(prefix, stdout);
    if constexpr (sizeof...(Args) == 0)
        std::fputs(format, stdout);
    else
        std::printf(format, args...);
    std::fflush(stdout);
}

template <class... Args>
void FpZuzError(const char* format, Args... args)
{
    FpConsoleLine("ZUZ ERROR : ", format, args...);
}

template <class... Args>
void FpZevError(const char* format, Args... args)
{
    FpConsoleLine("ZEV_ERROR : ", format, args...);
}

// A text for a console line: "(null)" in place of a missing one.
inline const char* FpShown(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// A call the program must never make (a publisher used before its socket was
// given to it): says what was called and stops the program, in every build.
inline void FpRequire(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "ZEV_ERROR : %s: called before it was set up\n", what);
    std::abort();
}
