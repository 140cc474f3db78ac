#pragma once
// Base of the card's register classes: the window they read, whole 32-bit
// words (mask 0xFFFFFFFF), and the measurement window's index/data access.
// Results: true on success.

#include "cardservice/FpgaCore.h"

#include <cstdint>

namespace cardd {

class cFpgaReg
{
public:
    // Measurement window registers.
    static constexpr uint32_t kIndexReg = 0x0;
    static constexpr uint32_t kLoudnessWpReg = 0x4;
    static constexpr uint32_t kPhaseWpReg = 0x8;
    static constexpr uint32_t kDataReg = 0xC;

protected:
    // The window's object is obtained once (created on first use).
    explicit cFpgaReg(uint64_t windowBase);
    ~cFpgaReg() = default;
    cFpgaReg(const cFpgaReg&) = delete;
    cFpgaReg& operator=(const cFpgaReg&) = delete;

    [[nodiscard]] bool ReadWord(uint32_t offset, uint32_t& value);
    [[nodiscard]] bool WriteWord(uint32_t offset, uint32_t value);
    // The measurement memory's entry: the index written to 0x0, the data
    // register at 0xC read right after (not read when the index write
    // failed).
    [[nodiscard]] bool ReadEntry(uint32_t index, uint32_t& value);

private:
    cFpgaCore* mpCore;
};

} // namespace cardd
