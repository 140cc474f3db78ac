#pragma once
// A plain I2C register chip: 256 byte registers behind an auto-incrementing
// address pointer, every register readable and writable. Stands for chips
// whose only behaviour the board relies on is taking its set-up values (the
// analogue option card's ADC). "config": {"registers": {"0x02": 17, ...}}.

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimI2cRegFileState_t {
    SimI2cRegPointer_t pointer;
    uint8_t regs[256];
    uint32_t writes;
};

class cSimI2cRegFile : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();
    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
