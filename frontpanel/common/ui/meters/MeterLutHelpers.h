#pragma once
// Level to row on a meter scale table.

#include <cstdint>

// The row of a level (hundredths of a dB relative to the scale's
// reference): BinarySearch on the table.
int GetPixelFromDBx100(int16_t levelX100, const int16_t* table, uint16_t rows);

// A level difference in hundredths of a dB, clamped to what a table entry can
// hold: a level beyond the 16-bit range lies beyond every table end anyway.
int16_t ClampLevelX100(long levelX100);
