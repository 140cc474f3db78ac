#pragma once
// The Si5340 programming of the SDI clocks as the logic's control register
// (MAP 48) takes it: bit 16 requests programming, bit 17 selects the
// configuration. Every write of the register is one entry: a request (bit
// 16 set) with its configuration, or a write without one (the end of a
// request, or the register's other bits), with its time.

#include <cstdint>
#include <utility>
#include <vector>

constexpr uint32_t kSdiClockControlMap = 48;

struct SdiClockProgramming_t {
    bool request;
    int configuration; // bit 17
    uint64_t timeNs;
};

// From the register's writes in order: {value, time}.
inline std::vector<SdiClockProgramming_t> SdiClockProgramming(const std::vector<std::pair<uint32_t, uint64_t>>& writes)
{
    std::vector<SdiClockProgramming_t> out;
    for (const auto& [value, timeNs] : writes)
        out.push_back({(value & (1u << 16)) != 0, (value & (1u << 17)) != 0 ? 1 : 0, timeNs});
    return out;
}
