/*
 * Formats a console line completely in memory, prefix first, and writes it to standard output in
 * one call followed by a flush. The variadic functions only choose the prefix and hand their
 * arguments to FpConsoleLineV.
 */
#include "FpConsole.h"

#include <string>

void FpConsoleLineV(const char* prefix, const char* format, va_list args)
{
    va_list copy;
    // Measuring the length uses up an argument list, so it runs on a copy and leaves args for the
    // real formatting.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(prefix != nullptr ? prefix : "");
    const size_t head = line.size();
    if (n > 0) {
        line.resize(head + static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[head], static_cast<size_t>(n) + 1, format, args);
        line.resize(head + static_cast<size_t>(n));
    }
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void FpConsoleLine(const char* prefix, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FpConsoleLineV(prefix, format, args);
    va_end(args);
}

void FpZuzError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FpConsoleLineV("ZUZ ERROR : ", format, args);
    va_end(args);
}

void FpZevError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FpConsoleLineV("ZEV_ERROR : ", format, args);
    va_end(args);
}
