#pragma once
// The meter levels as the front-panel programs keep them, filled from the
// hardware manager's "MeterData" message.

#include "MqMeterData.h"

#include <cstdint>

constexpr int16_t kMeterNoSignal = MqMeterData::kNoSignal;

struct MeterData_s
{
    int16_t Ave[16];         // average levels, hundredths of a dB
    int16_t Peak[16];        // peak levels, hundredths of a dB
    uint32_t PhaseIndicator; // bit p: meter pair (2p, 2p + 1) out of phase
};
