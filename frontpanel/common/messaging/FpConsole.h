#pragma once
// Console lines of the front-panel framework. The front panels report their
// own problems on standard output, not as log records: messaging classes
// with the prefix "ZUZ ERROR : ", pages and helpers with "ZEV_ERROR : ". The
// text after the prefix is printf-formatted (the compiler checks each format
// against its arguments) and every line ends with a line end: a text that
// does not end in one gets one, so a line never runs into the next.
//
// Text from outside (topics, documents) goes in through LogShownText
// (LogText.h); a line about outside input, which a peer can send without
// end, goes out through FP_CONSOLE_LIMITED.

#include "LogRate.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#define FP_CONSOLE_PRINTF(f, a) __attribute__((format(printf, f, a)))

void FpConsoleLine(const char* prefix, const char* format, ...) FP_CONSOLE_PRINTF(2, 3);
void FpConsoleLineV(const char* prefix, const char* format, va_list args) FP_CONSOLE_PRINTF(2, 0);
void FpZuzError(const char* format, ...) FP_CONSOLE_PRINTF(1, 2);
void FpZevError(const char* format, ...) FP_CONSOLE_PRINTF(1, 2);

// writer(format, ...) (FpZuzError, FpZevError) at the rate its call site
// may have (LogRate.h): the first line at once, later ones at most once per
// interval, each after a line counting those held back.
#define FP_CONSOLE_LIMITED(writer, format, ...) \
    LOG_LIMITED_THROUGH(writer, LOG_HELD_BACK_TEXT, format, ##__VA_ARGS__)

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
