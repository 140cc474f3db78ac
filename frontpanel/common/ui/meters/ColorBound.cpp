#include "meters/ColorBound.h"

#include <cstdio>
#include <cstdlib>

void FailColorBoundLimit()
{
    std::fprintf(stderr, "Assertion failed: NumColorBounds <= 5\n");
    std::abort();
}
