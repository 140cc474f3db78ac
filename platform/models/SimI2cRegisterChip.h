#pragma once
// Base of the I2C chips whose port is a set of 8-bit registers behind an
// address pointer: the first byte of a write message sets the pointer, the
// following bytes are written from there, a read message reads from the
// pointer; the pointer moves on after each byte when the chip auto-increments.
// The derived model keeps the pointer in its state block and says what a
// register write and read do.

#include "SimI2cChip.h"

#include <cstdint>

// Kept in the derived model's state block (shared by every process).
struct SimI2cRegPointer_t {
    uint8_t reg;        // register the next data byte goes to / comes from
    uint8_t increment;  // 1 when the pointer moves on after each byte
    uint8_t expectAddr; // the next written byte is the register address
    uint8_t reserved;
};

class cSimI2cRegisterChip : public cSimI2cChip
{
public:
    int Begin(cSimContext& ctx, bool read) override;
    int WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int ReadBytes(cSimContext& ctx, uint8_t* data, size_t len) override;
    int64_t FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len) override;

protected:
    virtual SimI2cRegPointer_t& Pointer(cSimContext& ctx) = 0;
    // Takes the register-address byte of a write message. The default: the
    // whole byte is the register, with auto-increment.
    virtual void SetPointer(SimI2cRegPointer_t& p, uint8_t byte);
    // A data byte written to reg; false makes the chip refuse it (NACK).
    virtual bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) = 0;
    virtual uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) = 0;
};
