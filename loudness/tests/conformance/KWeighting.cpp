/*
 * Filters single samples through two biquads in series, each remembering its last two inputs and
 * outputs.
 */
#include "KWeighting.h"

double cKWeighting::Biquad::Process(double x)
{
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; otherwise x2 would receive the new sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

double cKWeighting::Process(double x)
{
    return mHighPass.Process(mShelf.Process(x));
}
