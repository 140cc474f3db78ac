#include "WideSum.h"

void cWideSum::Add(uint64_t value)
{
    const uint64_t low = mLow + value;
    mHigh += low < mLow ? 1 : 0;
    mLow = low;
}

void cWideSum::AddProduct(uint32_t count, uint64_t value)
{
    // count x value = count x high32 x 2^32 + count x low32: each partial
    // product fits 64 bits.
    const uint64_t lowPart = uint64_t(count) * (value & 0xFFFFFFFFu);
    const uint64_t highPart = uint64_t(count) * (value >> 32);
    Add(lowPart);
    mHigh += highPart >> 32;
    Add(highPart << 32);
}

bool cWideSum::Subtract(uint64_t value)
{
    if (Below(value))
        return false;
    mHigh -= mLow < value ? 1 : 0;
    mLow -= value;
    return true;
}

uint64_t cWideSum::MeanOver(uint32_t divisor) const
{
    if (divisor == 0)
        return 0;
    // Long division in 32-bit digits, most significant first: each step's
    // remainder is below the divisor, so remainder x 2^32 + digit fits 64
    // bits.
    const uint32_t digits[4] = {uint32_t(mHigh >> 32), uint32_t(mHigh), uint32_t(mLow >> 32), uint32_t(mLow)};
    uint64_t remainder = 0;
    uint64_t quotient = 0;
    for (uint32_t digit : digits) {
        const uint64_t part = (remainder << 32) | digit;
        quotient = (quotient << 32) | (part / divisor);
        remainder = part % divisor;
    }
    return quotient;
}
