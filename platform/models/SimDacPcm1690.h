#pragma once
// TI PCM1690 eight-channel DAC on I2C, as its data sheet describes the
// register port (registers 64-79, 0x40-0x4F, auto-increment):
// - 0x40: MRST (bit 7) and SRST (bit 6), both 1 in normal operation. Writing
//   MRST 0 resets the mode registers to their defaults, writing SRST 0
//   resynchronises the DAC; either bit reads 0 while its action runs (resetMs
//   of the plat clock) and 1 once done. Bits 1-0 sampling mode;
// - 0x44: soft mute, bit n mutes channel n + 1;
// - 0x45: zero-detect flags, read-only;
// - 0x47 bit 7: DAMS, attenuation range: 0 = 0.5 dB steps (0 to -63 dB,
//   codes 128-255, lower codes mute), 1 = 1 dB steps (0 to -100 dB, codes
//   155-255, lower codes mute);
// - 0x48-0x4F: attenuation of channels 1-8, 255 = 0 dB (the default).
// Registers outside 0x40-0x4F do not exist: writes are ignored, reads give 0.
//
// Inputs: "stuck 0/1" (the reset and resync never finish), "reset-ms N".

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimDacPcm1690State_t {
    static constexpr uint8_t kFirst = 0x40;
    static constexpr uint8_t kCount = 16;
    SimI2cRegPointer_t pointer;
    uint8_t regs[kCount];
    uint64_t resetDoneNs;  // MRST reads 0 until then
    uint64_t resyncDoneNs; // SRST reads 0 until then
    uint32_t resetMs;
    uint32_t resets;       // mode-register resets performed
    uint8_t stuck;
    uint8_t reserved[7];
};

class cSimDacPcm1690 : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();

    // The attenuation of channel (0-7) in tenths of a dB as the chip applies
    // it, or INT32_MIN while the channel is muted by its code.
    static int32_t AttenuationTenthsDb(const SimDacPcm1690State_t& s, int channel);

    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
