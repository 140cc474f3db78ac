#pragma once
// PCA9546A 4-channel I2C bus switch. One control register, written and read
// without a register pointer: bits 0-3 enable downstream channels 0-3, bits
// 4-7 are not used (read as 0). Several bytes in one write: the last counts.
// A new selection connects the channels only after the STOP that ends the
// write (the datasheet's rule); until then the previous channels stay
// connected. Power-up and reset: every channel off.
//
// Downstream chips are slots on the segment "<bus node>/0x<aa>/<channel>",
// e.g. {"node": "/dev/i2c-1/0x77/2", "address": 80, ...} for a module at 0x50
// behind channel 2 of the switch at 0x77 on bus 1.
//
// Inputs: "reset" (the RESET line pulsed: every channel off at once).

#include "SimI2cChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimPca9546aState_t {
    uint8_t control;   // last value written (what a read returns)
    uint8_t connected; // channels connected now
    uint8_t reserved[2];
    uint32_t writes;
};

class cSimPca9546a : public cSimI2cChip
{
public:
    static const SimModelInfo_t& Info();

    int WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len) override;
    int ReadBytes(cSimContext& ctx, uint8_t* data, size_t len) override;
    void End(cSimContext& ctx) override;
    uint8_t ConnectedChannels(cSimContext& ctx) override;
    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;
};
