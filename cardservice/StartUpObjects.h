#pragma once
// Cardd's process-wide objects, in the one order its set-up makes them
// (StartUpOrder.h), after the skeleton's first objects and its reactor and
// before its heartbeat: the records the dispatcher fills, the logic's
// readers, the objects of the 100 ms steps and the publisher, then the
// dispatcher, which only looks them up, then the steps that need none of it
// at their making. Each finds what it needs among those made before it;
// none makes another. Exit deletes them in the reverse order.
//
// Main thread, at start-up.

#include "StartUpOrder.h"

#include <vector>

namespace cardd {

std::vector<StartUpStep> StartUpOrder();

} // namespace cardd
