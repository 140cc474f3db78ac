#pragma once
// The running correlation of one channel pair, as both boards' phase readers
// keep it for each of the logic's channel pairs. Every block of the logic
// adds three sums: the first channel's squared samples (xx), the products of
// the two channels (xy) and the second channel's squared samples (yy). The
// correlation is taken over the last four blocks,
//     r = Sxy / sqrt(Sxx * Syy), limited to -1 .. 1,
// and is 0 until four blocks are in and while the product is not above 0 (a
// silent channel): never a division by zero. No failure paths.
//
// The programs name it after their own designs: the main board's drivers as
// cPhaseCorrelation (AddSample, GetCorrelation), Cardd as
// cardd::cPhaseCorrelation (Add, Correlation); both are thin names over this.

class cPairCorrelation
{
public:
    static constexpr int kBlocks = 4;

    // Stores the block in the next slot of the ring (0, 1, 2, 3, 0, ...).
    void Add(double xx, double xy, double yy);
    // Empties the ring.
    void Reset();
    double Correlation() const;

    // Blocks in the ring, 0..4.
    int Filled() const { return miFilled; }
    // The slot after the last one written, 0..4 (4 wraps to 0 at the next Add).
    int NextSlot() const { return miNextSlot; }

private:
    double mXX[kBlocks] = {};
    double mXY[kBlocks] = {};
    double mYY[kBlocks] = {};
    int miNextSlot = 0;
    int miFilled = 0;
};
