#pragma once
// Ring of bin indices in arrival order, shared by the integrators that read
// one reading stream, so that each can take its oldest reading out again.

#include <cstdint>
#include <memory>

class cCircBuf
{
public:
    // Allocates and zero-fills the ring (throws std::bad_alloc).
    explicit cCircBuf(uint32_t iNumElements);

    // Writes the next slot, overwriting the oldest entry once the ring is full.
    void AddElement(uint16_t NewElement);
    // Entry i, or 0 when i is beyond the capacity.
    uint16_t GetElementValue(uint32_t i) const;
    uint32_t GetMaxNumElements() const { return MaxNumElements; }
    uint32_t GetNumElementsInUse() const { return NumElementsInUse; }
    uint32_t GetCurrentElementIndx() const { return CurrentElementIndx; }
    void Reset();

private:
    std::unique_ptr<uint16_t[]> pCircBuf;
    uint32_t MaxNumElements;
    uint32_t NumElementsInUse;
    // Index of the newest entry; capacity - 1 after a reset, so the first
    // entry lands at index 0.
    uint32_t CurrentElementIndx;
};
