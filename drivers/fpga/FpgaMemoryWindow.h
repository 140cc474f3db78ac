#pragma once
// One word of the logic's measurement memory: address to MAP 32, then the
// word from MAP 34 (two accesses).

#include <cstdint>

// 0 on success, 1 when either access failed (value then 0).
[[nodiscard]] int FpgaReadMeasureWord(uint32_t address, uint32_t* value);
