#pragma once
// ST STA350BW class-D amplifier on I2C, as its data sheet describes the
// control port: registers 0x00-0x4C behind an auto-incrementing address
// pointer, power-on defaults as listed there; 0x2D is the read-only status
// (bits 0-6 fault and warning flags, active low; bit 7 PLL unlocked, which is
// set while no I2S clock reaches the chip).
//
// Coefficient RAM: 64 words of 24 bits. CFADDR (0x16, bits 5-0) addresses
// it; 0x17-0x25 hold five coefficients of 3 bytes each, most significant
// byte first (b1, b2, a1, a2, b0 of a biquad). Writing CFUD (0x26):
//   bit 0 W1  stores 0x17-0x19 at CFADDR,
//   bit 1 WA  stores 0x17-0x25 at CFADDR .. CFADDR+4,
//   bit 2 R1  loads RAM[CFADDR] into 0x17-0x19,
//   bit 3 RA  loads RAM[CFADDR .. CFADDR+4] into 0x17-0x25;
// the bits clear themselves once done (they read back 0). After reset each
// biquad passes its signal (b0 = 0x400000, the rest 0) and the scale words
// from address 50 up are 0x7FFFFF.
//
// Inputs: "i2s 0/1" (clock present), "faults BITS" (active-low flags 0-6).

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimAmpSta350State_t {
    static constexpr uint8_t kCount = 0x4D;
    static constexpr uint32_t kRamWords = 64;
    SimI2cRegPointer_t pointer;
    uint8_t regs[kCount];
    uint8_t i2sPresent;
    uint8_t faultFlags; // bits 0-6 as the status register shows them (1 = no fault)
    uint8_t reserved;
    uint32_t ram[kRamWords];
    uint32_t ramWrites;  // coefficient words stored
};

class cSimAmpSta350 : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();

    static bool MasterMuted(const SimAmpSta350State_t& s) { return (s.regs[0x06] & 0x01) != 0; }

    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
