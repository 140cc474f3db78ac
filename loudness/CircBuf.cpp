/*
 * Advances the index of the newest entry before each write and wraps it at a capacity fixed on
 * construction.
 */
#include "CircBuf.h"

#include <algorithm>

// A requested size of 0 becomes 1, so a slot exists and MaxNumElements - 1 in Reset cannot wrap.
cCircBuf::cCircBuf(uint32_t iNumElements)
    : pCircBuf(new uint16_t[iNumElements == 0 ? 1 : iNumElements]),
      MaxNumElements(iNumElements == 0 ? 1 : iNumElements), NumElementsInUse(0),
      CurrentElementIndx(0)
{
    Reset();
}

void cCircBuf::AddElement(uint16_t NewElement)
{
    ++CurrentElementIndx;
    if (CurrentElementIndx >= MaxNumElements)
        CurrentElementIndx = 0;
    pCircBuf[CurrentElementIndx] = NewElement;
    if (NumElementsInUse < MaxNumElements)
        ++NumElementsInUse;
}

uint16_t cCircBuf::GetElementValue(uint32_t i) const
{
    return i < MaxNumElements ? pCircBuf[i] : 0;
}

void cCircBuf::Reset()
{
    std::fill(pCircBuf.get(), pCircBuf.get() + MaxNumElements, uint16_t{0});
    NumElementsInUse = 0;
    CurrentElementIndx = MaxNumElements - 1;
}
