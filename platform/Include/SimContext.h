#pragma once
// What a model sees of the board during one access: its own state block, the
// fault table, the access log, and the other devices (an I2C bus model finds
// the chips at its addresses through it).

#include "BoardImage.h"

#include <cstdint>

class cSimBackend;
class cSimDevice;

class cSimContext
{
public:
    cSimContext(cBoardImage& image, cSimBackend* backend, int slot);

    cBoardImage& Image() { return mImage; }
    int Slot() const { return miSlot; }
    template <class T> T* State() { return static_cast<T*>(mImage.State(miSlot)); }
    bool Absent() const { return mImage.IsAbsent(miSlot); }

    // errno an access of this slot at address must fail with, or 0.
    int TakeFault(int64_t address, uint8_t op) { return mImage.TakeFault(miSlot, address, op); }
    // Appends one access of this slot to the board's access log.
    uint64_t Log(uint8_t op, uint32_t address, const void* data, uint32_t len, int result)
    {
        return mImage.Append(miSlot, op, address, data, len, result);
    }

    // Another device of the board (null when the slot has no model) and a
    // context for it; used by bus models.
    cSimDevice* Device(int slot);
    cSimContext For(int slot) { return cSimContext(mImage, mpBackend, slot); }

private:
    cBoardImage& mImage;
    cSimBackend* mpBackend;
    int miSlot;
};
