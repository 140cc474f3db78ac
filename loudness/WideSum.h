#pragma once
// An unsigned 128-bit sum of 64-bit block powers, for means over windows
// whose sum a 64-bit word cannot hold (a 400 ms window of four maximal
// blocks, 72000 binned readings). Plain integer arithmetic on two words, so
// it builds the same on 32-bit ARM, whose compiler has no 128-bit type.
// Subtracting more than the sum holds, or dividing by 0, is the caller's
// fault: Subtract and MeanOver say so in their results.

#include <cstdint>

class cWideSum
{
public:
    void Clear() { mHigh = mLow = 0; }
    void Add(uint64_t value);
    // Adds count x value (a bin's count times its centre power).
    void AddProduct(uint32_t count, uint64_t value);
    // False, leaving the sum unchanged, when value exceeds it.
    [[nodiscard]] bool Subtract(uint64_t value);

    // The sum divided by divisor, rounded down; 0 when divisor is 0. Exact
    // whenever the quotient fits 64 bits, as a mean of 64-bit values does;
    // larger quotients are cut to their low 64 bits.
    uint64_t MeanOver(uint32_t divisor) const;
    // True when the sum is below value.
    bool Below(uint64_t value) const { return mHigh == 0 && mLow < value; }

    uint64_t High() const { return mHigh; }
    uint64_t Low() const { return mLow; }

private:
    uint64_t mHigh = 0;
    uint64_t mLow = 0;
};
