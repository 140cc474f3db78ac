/*
 * Correlates two signals from the summed products of the last four blocks, held in a ring that
 * AddSample fills and GetCorrelation reads.
 */
#include "PhaseCorrelation.h"

#include <cmath>

void cPhaseCorrelation::Reset()
{
    for (int i = 0; i < 4; ++i)
        mdXX[i] = mdXY[i] = mdYY[i] = 0.0;
    miNextSlot = 0;
    miSampleCount = 0;
}

void cPhaseCorrelation::AddSample(double xx, double xy, double yy)
{
    // An index of 4 wraps to 0, overwriting the oldest block.
    const int s = (miNextSlot >= 0 && miNextSlot < 4) ? miNextSlot : 0;
    mdXX[s] = xx;
    mdXY[s] = xy;
    mdYY[s] = yy;
    miNextSlot = s + 1;
    if (miSampleCount < 4)
        ++miSampleCount;
}

double cPhaseCorrelation::GetCorrelation() const
{
    if (miSampleCount != 4)
        return 0.0;
    double sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < 4; ++i) {
        sxx += mdXX[i];
        sxy += mdXY[i];
        syy += mdYY[i];
    }
    const double p = sxx * syy;
    // Written as a negation so that NaN is also caught, along with silence, before the division.
    if (!(p > 0.0))
        return 0.0;
    const double root = std::sqrt(p);
    if (!(root > 0.0))
        return 0.0;
    const double r = sxy / root;
    // Rounding can push the quotient slightly past 1, hence the clamp.
    return r < -1.0 ? -1.0 : r > 1.0 ? 1.0 : r;
}
