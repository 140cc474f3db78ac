#pragma once
// One chip register setting as the register tables of the DAC, amplifier,
// clock and SFP drivers list them. mask 0xFF writes value as it is, another
// non-zero mask changes only the masked bits (read-modify-write), mask 0 does
// nothing.

#include <cstdint>

struct I2cRegEntry {
    uint8_t map;   // register number
    uint8_t value;
    uint8_t mask;
};
