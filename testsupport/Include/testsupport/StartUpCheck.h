#pragma once
// Checks of a program's start-up order (StartUpOrder.h) against the
// singleton registry's record of what was made and looked up. Each starts
// from nothing (SingletonRegistry::ResetAll) and makes the ground first: the
// objects every later one may use from anywhere (the logger, the drop watch).
// Each returns its findings, one line each; empty when all is well.

#include "StartUpOrder.h"

#include <string>
#include <vector>

namespace testsupport {

// Makes ground, then steps in order. Finds a step that did not make exactly
// its own object ("cFoo: made cFoo, cBar"; "cFoo: made nothing") and every
// look-up by a construction that found nothing ("cFoo looked for cBar": the
// order makes cBar too late, or not at all).
std::vector<std::string> MakeInOrderFromNothing(const std::vector<StartUpStep>& ground,
                                                const std::vector<StartUpStep>& steps);

} // namespace testsupport
