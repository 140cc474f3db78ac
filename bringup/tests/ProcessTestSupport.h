#pragma once
// What the bring-up tools' process tests compare: register requests as the
// simulated board's access log holds them, and counts in a program's output.

#include "testsupport/SimBoard.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A read or a write of <map> with <value> and the board's result <err>.
inline testsupport::SimAccess_t R(uint32_t map, uint32_t value, int err = 0)
{
    return testsupport::SimAccess_t{'R', map, value, err, 0};
}
inline testsupport::SimAccess_t W(uint32_t map, uint32_t value, int err = 0)
{
    return testsupport::SimAccess_t{'W', map, value, err, 0};
}

// How often `what` (not empty) occurs in `text`, occurrences not overlapping.
inline size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}
