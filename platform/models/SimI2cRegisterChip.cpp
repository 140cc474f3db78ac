/*
 * Splits I2C messages into an address byte and register accesses, which the derived model carries
 * out through WriteRegister and ReadRegister.
 */
#include "SimI2cRegisterChip.h"

#include <cerrno>

int cSimI2cRegisterChip::Begin(cSimContext& ctx, bool read)
{
    // A read leaves the pointer alone, so it continues from the register that a preceding write
    // message selected.
    if (!read)
        Pointer(ctx).expectAddr = 1;
    return 0;
}

void cSimI2cRegisterChip::SetPointer(SimI2cRegPointer_t& p, uint8_t byte)
{
    p.reg = byte;
    p.increment = 1;
}

int cSimI2cRegisterChip::WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len)
{
    SimI2cRegPointer_t& p = Pointer(ctx);
    for (size_t i = 0; i < len; ++i) {
        if (p.expectAddr != 0) {
            SetPointer(p, data[i]);
            p.expectAddr = 0;
            continue;
        }
        // On a refusal the pointer stays at the refused register, and the count covers the address
        // byte.
        if (!WriteRegister(ctx, p.reg, data[i]))
            return int(i);
        // The 8-bit pointer wraps from 0xFF to 0x00.
        if (p.increment != 0)
            ++p.reg;
    }
    return int(len);
}

int cSimI2cRegisterChip::ReadBytes(cSimContext& ctx, uint8_t* data, size_t len)
{
    SimI2cRegPointer_t& p = Pointer(ctx);
    for (size_t i = 0; i < len; ++i) {
        data[i] = ReadRegister(ctx, p.reg);
        if (p.increment != 0)
            ++p.reg;
    }
    return 0;
}

int64_t cSimI2cRegisterChip::FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len)
{
    if (data != nullptr && len > 0) {
        // Decoded into a scratch pointer, so looking up a fault does not move the chip's own.
        SimI2cRegPointer_t p{};
        SetPointer(p, data[0]);
        return p.reg;
    }
    return Pointer(ctx).reg;
}
