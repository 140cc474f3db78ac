#pragma once
// Analog Devices ADV7511 HDMI transmitter, main register map (7-bit address
// 0x39), as its programming guide describes the I2C port and the parts the
// board's driver uses:
// - one register pointer with auto-increment; 256 8-bit registers;
// - read-only: 0x00 revision (0x14), 0x04-0x06 measured CTS, 0x3D VIC sent,
//   0x3E VIC detected, 0x42 status (bit 6 HPD state, bit 5 monitor sense
//   state), 0xC8 DDC controller state, 0xF5/0xF6 chip id (0x75 0x11);
// - 0x41 bit 6 power down (set at power-on): the chip reads no EDID while
//   powered down;
// - 0x96 interrupt flags (bit 7 HPD, bit 6 monitor sense, bit 2 EDID ready)
//   and 0x97: a flag is set by its event and cleared by writing 1 to it;
//   writing 0 changes nothing;
// - once powered up with HPD high, the chip reads the monitor's EDID
//   (segment 0, 256 bytes) over DDC into its EDID memory and raises the EDID
//   ready flag; the EDID memory answers as its own map (SimAdv7511Edid).
//
// The monitor: plugged or not, its EDID (up to 256 bytes; absent bytes read
// 0xFF as from an empty DDC EEPROM), and the delay after the hot plug before
// its termination shows as monitor sense (plat clock).
//
// Config: {"monitor": true|false, "edid": "<hex>", "senseMs": N}.
// Inputs: "plug [SENSE_MS]", "unplug", "edid-hex HEX".

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimAdv7511State_t {
    static constexpr uint32_t kEdidMax = 256;
    SimI2cRegPointer_t pointer;
    uint8_t regs[256];
    uint8_t edid[kEdidMax];      // the monitor's EDID
    uint8_t memory[kEdidMax];    // the chip's EDID memory (what it read)
    uint32_t edidLen;
    uint8_t plugged;
    uint8_t senseSeen;           // monitor sense as last reported
    uint8_t reserved[2];
    uint32_t senseMs;            // from hot plug to monitor sense
    uint64_t senseAtNs;
    uint32_t edidReads;          // EDID reads the chip made
};

class cSimAdv7511 : public cSimI2cRegisterChip
{
public:
    static constexpr uint8_t kRegPower = 0x41;
    static constexpr uint8_t kRegStatus = 0x42;
    static constexpr uint8_t kRegInterrupt = 0x96;
    static constexpr uint8_t kRegInterrupt2 = 0x97;
    static constexpr uint8_t kPowerDown = 0x40;
    static constexpr uint8_t kHpd = 0x40;
    static constexpr uint8_t kSense = 0x20;
    static constexpr uint8_t kIntHpd = 0x80;
    static constexpr uint8_t kIntSense = 0x40;
    static constexpr uint8_t kIntEdidReady = 0x04;

    static const SimModelInfo_t& Info();

    // The register as the chip would read it now (status bits brought up to
    // date); for tests and the EDID map.
    static uint8_t Register(SimAdv7511State_t& s, uint8_t reg);
    // Parses hex text ("00ff..", blanks allowed) into at most max bytes.
    static bool ParseHex(const std::string& text, uint8_t* out, uint32_t max, uint32_t* len);

    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
