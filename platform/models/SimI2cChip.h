#pragma once
// A chip on a simulated I2C bus. The bus model (cSimI2cBus) plays the master:
// for every message of a transfer it finds the chips that answer at the
// message's address and drives them through the phases of the bus protocol,
// so a chip model only says what the chip does at each phase:
//
//   Begin       START or repeated START with the chip's address: acknowledge
//               (0) or refuse (an errno, ENXIO for a NACK - a busy EEPROM
//               does that);
//   WriteBytes  the bytes of a write message after the address; returns how
//               many the chip acknowledged, or -errno. A short count is a
//               data NACK and ends the transfer;
//   ReadBytes   fills the bytes of a read message (the master acknowledges
//               all but the last); 0 or -errno;
//   End         the STOP that ends a transfer in which the chip was addressed.
//
// Chips are slots whose node is the bus ("/dev/i2c-1") or a channel of a bus
// switch on it ("/dev/i2c-1/0x77/2"), at their 7-bit address. Every call runs
// with the board lock held; the chip's state lives in its slot's block.

#include "SimDevice.h"

#include <cstdint>

class cSimI2cChip : public cSimDevice
{
public:
    virtual int Begin(cSimContext& ctx, bool read);
    virtual int WriteBytes(cSimContext& ctx, const uint8_t* data, size_t len) = 0;
    virtual int ReadBytes(cSimContext& ctx, uint8_t* data, size_t len) = 0;
    virtual void End(cSimContext& ctx);

    // The register an access touches, for the fault table's address match:
    // data holds the write message's bytes (null for a read). -1 when the
    // chip has no register notion; then only faults at any address match.
    virtual int64_t FaultAddress(cSimContext& ctx, const uint8_t* data, size_t len);

    // Bus switches: the downstream channels connected to the bus now (bit n =
    // channel n). The bus reaches the chips of segment "<node>/0x<aa>/<n>"
    // through them. 0 for every other chip.
    virtual uint8_t ConnectedChannels(cSimContext& ctx);
};
