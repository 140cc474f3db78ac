#pragma once
// The six meter scale tables: entry r is the level, in hundredths of a dB
// relative to the scale's reference, shown at row r of a 157-row bar meter
// (row 0 at the top). Levels fall strictly from row 0 to row 156; between
// the scale's breakpoints (its marks and ends) they fall evenly, rounded to
// the hundredth of a dB (half away from zero). MeterScaleTableTest rebuilds
// every table from its breakpoints and compares entry by entry.

#include <cstdint>

constexpr int kMeterRows = 157;

extern const int16_t EXTVU_TABLE[kMeterRows];
extern const int16_t STDVU_TABLE[kMeterRows];
extern const int16_t NORDIC_TABLE[kMeterRows];
extern const int16_t DIN_TABLE[kMeterRows];
extern const int16_t EBU_TABLE[kMeterRows];
extern const int16_t AES_TABLE[kMeterRows];
