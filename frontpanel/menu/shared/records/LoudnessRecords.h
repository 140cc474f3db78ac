#pragma once
// Loudness records of the menu and meter programs: one "LoudnessData"
// reading, the loudness configuration as the programs keep it, and the
// selected loudness cluster.

#include <cstdint>

// The values of one "LoudnessData" message in its units: loudness in tenths
// of a LU (-990 no value), true peaks in hundredths of a dB (-9900 no
// value). The last two stand in the opposite order from the message, which
// sends the maximum true peak first.
struct LoudnessRawData_t
{
    int16_t MaxMomentary;
    int16_t Momentary;
    int16_t ShortTerm;
    int16_t Integrated;
    int16_t Lra;
    int16_t Program;
    int16_t TruePeak;
    int16_t MaxTruePeak;
};

constexpr int kLoudnessTextSize = 32; // at most 31 characters

struct LoudnessConfig_t
{
    char LoudnessStandard[kLoudnessTextSize];
    char Alarm[kLoudnessTextSize];
    char Mode[kLoudnessTextSize];
    char LoudnessWindow[kLoudnessTextSize];
    int32_t AlarmTolerance; // LU
    int32_t ReferenceLevel; // LU
    uint8_t ClusterId;
    int32_t LraWindow;           // seconds
    uint16_t LoudnessWindowTime; // seconds
    uint8_t OriginFromFp;
};

struct LoudnessCluster_t
{
    int32_t ClusterId;
    uint8_t OriginFromFp;
};
