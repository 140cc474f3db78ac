#pragma once
// One programmable-logic register access, exactly as the register driver
// reads and fills it: request 0 fills value from the register named by map,
// request 1 writes value to it. The driver reads and writes only the first two
// words; mask is ours: 0 and 0xFFFFFFFF select the whole word for reads.

#include <cstdint>

struct FpgaRegister {
    int32_t map;
    uint32_t value;
    uint32_t mask;
};
static_assert(sizeof(FpgaRegister) == 12, "three words, as the driver expects");

// Requests of /dev/zynq_fpga.
constexpr unsigned long kFpgaRequestRead = 0;
constexpr unsigned long kFpgaRequestWrite = 1;

// Results of the few register operations that answer 1 for success and 0 for
// failure (the opposite of the drivers' usual 0 = success).
enum FpgaSuccess_e : int {
    FpgaSuccess_Failed = 0,
    FpgaSuccess_Ok = 1,
};
