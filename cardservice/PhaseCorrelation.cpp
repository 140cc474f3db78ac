/*
 * Keeps the sums of the latest kBlocks blocks in a ring and computes cross / sqrt(first * second)
 * from their totals.
 */
#include "cardservice/PhaseCorrelation.h"

#include <cmath>

namespace cardd {

void cPhaseCorrelation::Add(double first, double cross, double second)
{
    // Wrapping before the write keeps the index inside the arrays.
    if (miNext > kBlocks - 1)
        miNext = 0;
    mFirst[miNext] = first;
    mCross[miNext] = cross;
    mSecond[miNext] = second;
    ++miNext;
    if (miFill < kBlocks)
        ++miFill;
}

void cPhaseCorrelation::Reset()
{
    *this = cPhaseCorrelation();
}

double cPhaseCorrelation::Correlation() const
{
    if (miFill != kBlocks)
        return 0.0;
    double first = 0.0, cross = 0.0, second = 0.0;
    for (int i = 0; i < kBlocks; ++i) {
        first += mFirst[i];
        cross += mCross[i];
        second += mSecond[i];
    }
    const double product = first * second;
    // The negated test also catches NaN.
    if (!(product > 0.0))
        return 0.0;
    const double s = std::sqrt(product);
    if (!(s > 0.0))
        return 0.0;
    const double r = cross / s;
    // Rounding can push the quotient just past 1. Totals 4, -2, 4 give -0.5.
    return r < -1.0 ? -1.0 : (r > 1.0 ? 1.0 : r);
}

} // namespace cardd
