#pragma once
// The phase reader's correlator of one channel pair, under the main board's
// names: the shared running correlation over the last four blocks of
// products (x.x, x.y, y.y), PairCorrelation.h, which says what it returns.

#include "PairCorrelation.h"

class cPhaseCorrelation : public cPairCorrelation
{
public:
    void AddSample(double xx, double xy, double yy) { Add(xx, xy, yy); }
    double GetCorrelation() const { return Correlation(); }
};
