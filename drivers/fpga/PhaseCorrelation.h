#pragma once
// Running correlation of one channel pair over its last four blocks of
// products (x.x, x.y, y.y).

#include <cstdint>

class cPhaseCorrelation
{
public:
    void Reset();
    void AddSample(double xx, double xy, double yy);
    // 0 until four blocks are in, or when a channel is silent; else
    // Sxy / sqrt(Sxx * Syy) limited to -1 .. 1.
    double GetCorrelation() const;

    double mdXX[4] = {};
    double mdXY[4] = {};
    double mdYY[4] = {};
    int32_t miNextSlot = 0;
    int32_t miSampleCount = 0;
};
