#pragma once
// The probe meter data the card publishes ("ProbeMeterData-<probe>"): the
// levels of the 16 display meters and four words.

#include "MqMeterData.h"

#include <cstdint>

namespace cardd {

constexpr int kDisplayMeters = 16;
constexpr int16_t kNoLevel = MqMeterData::kNoSignal; // the level of no meter

struct MeterData_s {
    int16_t Peak[kDisplayMeters];    // hundredths of a dB relative to full scale
    int16_t Ave[kDisplayMeters];
    uint32_t PhaseIndicator;         // bit j: display pair 2j, 2j+1 out of phase
    uint32_t ClockSrcLockStatus;     // 1 when the record carries live levels
    uint32_t MetersValidSrcBits;     // bit i: display meter i is mapped
    uint32_t PresetCount;            // "Count" of the probe-matrix preset
};

} // namespace cardd
