#pragma once
// Rackd's process-wide objects, in the one order its start-up makes them,
// stage by stage (StartUpOrder.h). Each finds what it needs among those
// made before it; none makes another. Before them the skeleton makes its
// first objects and after them its last (cBackendProgram::FirstObjects,
// LastObjects); exit deletes all of them in the reverse order.
//
// A stage is made where the start-up reaches it:
//   Reactor   - the skeleton's set-up, as the program's reactor;
//   Buses     - HwInit step 1: the six I2C buses (the device manager);
//   Devices   - HwInit steps 2 and 3: the option card, the logic's core and
//               its LCD control register (the board's hardware revision);
//   SdiClocks - HwInit step 3: the Si5340, only on a board that has one
//               (revision 2 has none), so no other stage holds it;
//   Logic     - HwInit step 4: the logic's registers, before its start-up
//               sequence;
//   Player    - HwInit step 5: the preset player and what its hardware
//               revision set-up drives;
//   Publisher - the reactor set-up: the publisher, the drivers' state sink
//               from then on;
//   Service   - the reactor set-up: the dispatcher's records and objects,
//               the dispatcher, and the objects of the periodic steps.
// When HwInit stopped early, the reactor set-up makes Logic and Player
// before Publisher, in this same order.
//
// Main thread, at start-up.

#include "StartUpOrder.h"

#include <vector>

namespace rackd {

enum class StartUpStage
{
    Reactor,
    Buses,
    Devices,
    SdiClocks,
    Logic,
    Player,
    Publisher,
    Service,
};

// The stage's objects in order.
const std::vector<StartUpStep>& StartUpObjects(StartUpStage stage);
// Makes the stage's objects that do not exist yet; false when one could not
// be made.
bool MakeStartUpStage(StartUpStage stage);
// Every stage's objects, in order.
std::vector<StartUpStep> StartUpOrder();

} // namespace rackd
