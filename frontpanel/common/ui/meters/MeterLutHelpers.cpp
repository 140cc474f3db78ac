/*
 * Looks up a level's row in a scale table, and clamps wider values so that narrowing cannot wrap:
 * 40000 becomes 32767.
 */
#include "meters/MeterLutHelpers.h"

#include "meters/BinarySearch.h"

#include <algorithm>
#include <limits>

int GetPixelFromDBx100(int16_t levelX100, const int16_t* table, uint16_t rows)
{
    return BinarySearch(table, rows, levelX100);
}

int16_t ClampLevelX100(long levelX100)
{
    return int16_t(std::clamp<long>(levelX100, std::numeric_limits<int16_t>::min(),
                                    std::numeric_limits<int16_t>::max()));
}
