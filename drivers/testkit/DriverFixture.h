#pragma once
// A fresh simulated main board (healthy default profile, or the given one)
// behind the plat seam and a fake clock, in a private run root (the board
// image and the identity EEPROM's key live there), for each test. Every
// driver singleton is deleted and the I2C buses are closed before a board is
// installed and after the test, so each test starts from a new process state.

#include "SimFpgaMain.h"
#include "testsupport/SimBoardTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::SimAccess_t;
// The name the service objects' tests know the register record by.
using RegAccess_t = testsupport::SimAccess_t;

class cDriverFixture : public testsupport::cSimBoardTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Rebuilds the board from a profile text.
    void UseProfile(const std::string& json);

    // The logic's state, bypassing the driver (the test's view of the board).
    SimFpgaMainState_t& Logic();
    uint32_t Reg(uint32_t map) { return Logic().regs[map]; }
    // A change on the logic's own side (read-only bits included).
    void Input(const std::vector<std::string>& args);
    void SetReg(uint32_t map, uint32_t value);
    // Fails the next `count` accesses of register map (ops SimFault_*).
    void Fault(int64_t map, uint8_t ops, int count = 1, int err = 5);
    // Register accesses the logic took since the last Mark, in order.
    void Mark();
    std::vector<SimAccess_t> Accesses();
    std::vector<SimAccess_t> Writes();

    uint64_t muMark = 0;
    int miFpgaSlot = -1;
};

// Deletes every singleton of the drivers (the chip clients, the SFP manager,
// the identity EEPROM, the logic's register classes, the output mixers) and
// closes the I2C buses.
void DeleteDriverSingletons();
// Deletes the chip clients, uninstalls the state sink and the SDI timing
// source, and resets the clock request and the system status flags, leaving
// the buses open: a test starts a client afresh on the same board with it.
void DeleteChipSingletons();
