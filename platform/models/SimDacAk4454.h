#pragma once
// AKM AK4454 four-channel DAC on I2C, as its data sheet describes the control
// port: registers 0x00-0x15 behind an auto-incrementing address pointer;
// attenuation of DAC1 L/R in 0x03/0x04 and DAC2 L/R in 0x0F/0x10, each 0xFF
// = 0 dB (the default), 0.5 dB per step down, 0x00 = mute. RSTN (register
// 0x00 bit 0) at 0 holds the DAC in reset; registers keep their values.
// Registers above 0x15 do not exist: writes are ignored, reads give 0.

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimDacAk4454State_t {
    static constexpr uint8_t kCount = 0x16;
    SimI2cRegPointer_t pointer;
    uint8_t regs[kCount];
    uint8_t reserved[2];
};

class cSimDacAk4454 : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();
    static constexpr uint8_t kAttenuationRegs[4] = {0x03, 0x04, 0x0F, 0x10};

    // Attenuation of channel 0-3 in tenths of a dB, INT32_MIN when muted.
    static int32_t AttenuationTenthsDb(const SimDacAk4454State_t& s, int channel);

    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
