#pragma once
// One channel pair's running correlation over its last four blocks: each
// block adds the sum of the first channel's squared samples, the sum of
// the products of the two channels and the sum of the second channel's
// squared samples.

namespace cardd {

class cPhaseCorrelation
{
public:
    static constexpr int kBlocks = 4;

    void Add(double first, double cross, double second);
    void Reset();
    // cross / sqrt(first x second) over the four blocks, limited to -1..1;
    // 0 until four blocks were added and while the product is not positive.
    double Correlation() const;

private:
    double mFirst[kBlocks] = {};
    double mCross[kBlocks] = {};
    double mSecond[kBlocks] = {};
    int miNext = 0;
    int miFill = 0;
};

} // namespace cardd
