#pragma once
// The request strobe shared by the volume (MAP 90) and balance (MAP 91)
// registers: write the request with bit 31 set, wait 50 us, write it again
// with bit 31 clear; the logic then moves its current value to the request.
// Results: 0 on success, 1 on failure.

#include <cstdint>

// Returns the OR of both writes' failures (0 or 1). Both writes are made even
// when the first fails, so the strobe never stays raised.
[[nodiscard]] int FpgaStrobeLevelRequest(int map, uint32_t word);
