#pragma once
// The loudness readings of one meter set and cluster.

#include "MqLoudnessData.h"

#include <cstdint>

// The published record, in wire order. Loudness values in tenths of a LU
// (kLuNoLoudness = no value), Lra in tenths of a LU (0 when unknown), true
// peaks in hundredths of a dB (kLuNoTruePeak = no value).
struct LoudnessData_t
{
    int16_t MaxMomentary;
    int16_t Momentary;
    int16_t ShortTerm;
    int16_t Integrated;
    int16_t Lra;
    int16_t Program;
    int16_t MaxTruePeak;
    int16_t TruePeak;
};

// The same readings as floats (LU or LKFS, dBTP; -99 = no value, LRA 0).
struct LoudCalcResultsAll_s
{
    float MaxMomentary;
    float Momentary;
    float ShortTerm;
    float Integrated;
    float Program;
    float LRA;
    float TruePeak;
    float MaxTruePeak;
};

constexpr int16_t kLuNoLoudness = MqLoudnessData::kNoLoudness;
constexpr int16_t kLuNoTruePeak = MqLoudnessData::kNoTruePeak;
constexpr float kLuNoValue = -99.0f;

// The record right after a reset, and the one published for an invalid source.
constexpr LoudnessData_t kLuDataInvalid = {kLuNoLoudness, kLuNoLoudness, kLuNoLoudness, kLuNoLoudness,
                                           0,             kLuNoLoudness, kLuNoTruePeak, kLuNoTruePeak};
