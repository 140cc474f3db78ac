#pragma once
// The I2C bus crosspoints through which the SFP manager reaches the SFP
// modules: index 0 "I2c U216 Bus XP" (PCA9546A at 0x77 on bus 1, always),
// index 1 "I2c Opt-SFP U1 Bus XP" (0x77 on bus 0, only with the SFP option
// card). Process-wide; results 0 on success, non-zero on failure.

#include <cstdint>

class cI2cBusSwitchPCA9564A;

// Creates crosspoint 0 and, with optionCard, crosspoint 1 (each once), then
// disables every channel; the result of the disabling.
[[nodiscard]] int CreateI2cBusXps(bool optionCard);
// DisableAll on each existing crosspoint, results OR-ed.
[[nodiscard]] int DisableAllI2cBusXps();
// Disables every channel of both, then enables channel on crosspoint index;
// the disabling's result (an unknown index enables nothing).
[[nodiscard]] int SelectI2cBusXpChannel(int index, uint32_t channel);
// Crosspoint 0 or 1, null for any other index or while it does not exist.
cI2cBusSwitchPCA9564A* GetI2cBusXp(int index);
void DeleteI2cBusXps();
