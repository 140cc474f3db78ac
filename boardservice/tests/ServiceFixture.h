#pragma once
// The drivers' simulated board for the hardware manager's objects. Every
// process-wide object, the drivers' and the hardware manager's alike, starts
// afresh in each test: the drivers' fixture empties the singleton registry
// before the board is installed and after the test, so a fixture here never
// lists the singletons it uses.

#include "ChipFixture.h"
#include "boardservice/PubHandler.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiSignalHandler.h"

using cServiceFixture = cChipFixture;
