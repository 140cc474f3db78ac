#pragma once
// The ADV7511's EDID memory as its own I2C map (7-bit address 0x3F): 256
// bytes behind an auto-incrementing pointer, holding what the transmitter
// last read from the monitor; writes are acknowledged and not taken. The
// memory belongs to the transmitter on the same segment (config "main",
// default 0x39).
//
// Config: {"main": "0x39"}.

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimAdv7511EdidState_t {
    SimI2cRegPointer_t pointer;
    int32_t mainAddress;
};

class cSimAdv7511Edid : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();
    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
