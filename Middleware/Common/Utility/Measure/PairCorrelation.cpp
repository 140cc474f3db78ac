/*
 * Keeps the sums of the last four blocks in a ring and adds them up again on every query, so no
 * rounding error of dropped blocks carries over. Once the ring is full, Add overwrites the oldest
 * slot.
 */
#include "PairCorrelation.h"

#include <cmath>

void cPairCorrelation::Add(double xx, double xy, double yy)
{
    const int slot = miNextSlot >= 0 && miNextSlot < kBlocks ? miNextSlot : 0;
    mXX[slot] = xx;
    mXY[slot] = xy;
    mYY[slot] = yy;
    miNextSlot = slot + 1;
    if (miFilled < kBlocks)
        ++miFilled;
}

void cPairCorrelation::Reset()
{
    *this = cPairCorrelation();
}

double cPairCorrelation::Correlation() const
{
    if (miFilled != kBlocks)
        return 0.0;
    // Summed in slot order, slot 0 first, in double precision.
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (int i = 0; i < kBlocks; ++i) {
        sxx += mXX[i];
        sxy += mXY[i];
        syy += mYY[i];
    }
    const double product = sxx * syy;
    // Written as a negation so that a NaN product also gives 0.
    if (!(product > 0.0))
        return 0.0;
    const double root = std::sqrt(product);
    if (!(root > 0.0))
        return 0.0;
    const double r = sxy / root;
    return r < -1.0 ? -1.0 : (r > 1.0 ? 1.0 : r);
}
