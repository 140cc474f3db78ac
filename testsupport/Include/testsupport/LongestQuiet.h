#pragma once
// The longest time something expected regularly (a program's beats, a
// stream's records) stayed away, from the times it arrived.

#include "testsupport/Wait.h"

#include <chrono>
#include <vector>

namespace testsupport {

// The longest part of [from, to] in which nothing arrived. `arrivals` are in
// order; those outside [from, to] are left out, so with none inside the
// whole span is quiet.
Millis LongestQuiet(const std::vector<std::chrono::steady_clock::time_point>& arrivals,
                    std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);

} // namespace testsupport
