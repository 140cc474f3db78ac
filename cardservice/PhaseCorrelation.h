#pragma once
// One channel pair's running correlation over its last four blocks, under
// Cardd's names: the shared correlation of PairCorrelation.h (first
// channel's squared sums, cross products, second channel's squared sums),
// which says what it returns.

#include "PairCorrelation.h"

namespace cardd {

class cPhaseCorrelation : public cPairCorrelation
{
};

} // namespace cardd
