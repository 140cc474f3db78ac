#pragma once
// Turns the last 16 samples of a digital input into 0, 1 or 2 (undetermined).

#include <cstdint>

class cDebounce
{
public:
    void AddSample(uint32_t bit);
    void Evaluate();

    uint16_t muHistory = 0xAAAA; // newest sample in bit 0
    uint8_t muCount = 0;         // saturates at 16
    int32_t miState = 2;
};
