/*
 * Appends bounds in call order, checking the count first so that a sixth never writes past the
 * array.
 */
#include "meters/ColorBound.h"

#include <cstdio>
#include <cstdlib>

void ColorBoundList::Add(int16_t level, uint16_t row, const QColor& colour)
{
    if (miCount >= kMaxColorBounds) {
        std::fprintf(stderr, "Assertion failed: NumColorBounds <= 5\n");
        std::abort();
    }
    mBounds[miCount++] = ColorBound_t{level, row, colour};
}
