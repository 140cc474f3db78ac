#pragma once
// Cirrus Logic CS2000 fractional-N clock multiplier on I2C, as its data sheet
// describes the control port and as the main board wires it (27 MHz
// reference crystal, the audio reference on CLK_IN, CLK_OUT the 24.576 MHz
// master clock):
// - the address byte is MAP: bit 7 INCR (auto-increment), bits 6-0 register;
//   without INCR every byte goes to the same register;
// - 0x01 device id (bits 7-3, 0 for the CS2000) and revision, read-only;
// - 0x02 device control: bit 7 Unlock (read-only, 1 while the PLL is not
//   locked), bits 1-0 output disables;
// - 0x03 device configuration 1: bits 4-3 RSel, bit 0 EnDevCfg1; 0x04 device
//   configuration 2: bits 2-1 LockClk, bit 0 FracNSrc; 0x05 global
//   configuration, bit 3 Freeze, bit 0 EnDevCfg2: the PLL runs while both
//   enables are set;
// - 0x06-0x09, 0x0A-0x0D, 0x0E-0x11, 0x12-0x15: ratios 0-3, 32 bits, most
//   significant byte first; 0x17 bit 3 LFRatioCfg: 1 = 12.20 format, 0 =
//   20.12;
// - while Freeze is set, changes of the configuration and ratio registers
//   are held and take effect together when Freeze is cleared.
// With FracNSrc 1 (hybrid mode) the output follows CLK_IN through the ratio
// LockClk selects; with FracNSrc 0 (the power-on value) it is the static
// ratio RSel selects times the 27 MHz reference, whatever CLK_IN does. The
// PLL locks lockMs (plat clock) after the last change that took effect,
// provided it is enabled, its source is present and the output lies within
// 6-75 MHz; until then, and otherwise, Unlock reads 1.
//
// CLK_IN carries what the main logic routes to it (cSimFpgaMain::PllInputHz:
// the selected source's clock while that source is locked, else nothing), so
// the PLL locks only to a source that is there; and relocks when it changes.
// A board without the main logic's node drives a steady 48 kHz; a node there
// that holds another model drives no clock. A clock put on the pin by hand
// (config "clkIn", input "clkin HZ") holds until "clkin logic".
//
// Inputs: "clkin HZ" (0 = no clock on CLK_IN), "clkin logic", "lock-ms N".

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimClockCs2000State_t {
    static constexpr uint8_t kCount = 0x20;
    SimI2cRegPointer_t pointer;
    uint8_t regs[kCount];     // as written (the held values while frozen)
    uint8_t applied[kCount];  // what the PLL runs with
    double clkInHz;
    uint64_t lockAtNs;
    uint32_t lockMs;
    uint32_t ratioChanges;    // changes of the ratio in use that took effect
    uint32_t clkInFixed;      // 1: CLK_IN was set by hand, not by the logic
};

class cSimClockCs2000 : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();

    // Ratio n (0-3) as the PLL runs with it, raw 32-bit value.
    static uint32_t AppliedRatio(const SimClockCs2000State_t& s, int n);
    // The ratio the output follows now (LockClk's in hybrid mode, RSel's in
    // static mode), raw 32-bit value.
    static uint32_t RatioInUse(const SimClockCs2000State_t& s);
    // CLK_OUT in Hz the PLL produces once locked (0 when disabled or its
    // source is missing).
    static double OutputHz(const SimClockCs2000State_t& s);
    static bool Locked(const SimClockCs2000State_t& s);

    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    void SetPointer(SimI2cRegPointer_t& p, uint8_t byte) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
