#pragma once
// The logic's linear gain word: unity at 8192, 0 at or below -70 dB, at most
// 32613 (at or above +12 dB).

#include <cstdint>

uint16_t FpgaGainFromDb(double dB);
