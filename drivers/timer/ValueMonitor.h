#pragma once
// Minimum, maximum and current value of a reading, with an optional range
// check (SFP temperature and supply voltage).

#include <cstdint>

class cValueMonitor
{
public:
    cValueMonitor() = default;
    void Init(int min, int current, int max);
    void SetLimits(int low, int high);
    void Update(int v);

    int32_t miMin = 0;
    int32_t miMax = 0;
    int32_t miCurrent = 0;
    int32_t miLowLimit = 0;
    int32_t miHighLimit = 0;
    bool mbCheckRange = false;
    bool mbOutOfRange = false;
};
