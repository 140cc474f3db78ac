#pragma once
// TCA5555 16-bit I2C port expander (the PCA9555 register set). Registers:
// 0/1 input port 0/1 (read-only: the pins' levels, each bit inverted where
// the polarity register says so), 2/3 output port (power-up 0xFF), 4/5
// polarity inversion (0x00), 6/7 configuration (0xFF; a set bit makes the
// pin an input). Only the command byte's three low bits select a register,
// and after each data byte the pointer moves to the other register of its
// pair (0<->1, 2<->3 ...), for writes and reads alike.
//
// A pin configured as output is at its output bit; an input pin is at the
// level the outside world drives (pulled up: high unless set otherwise).
//
// Config: {"inputs": [port0Byte, port1Byte]} (outside levels, default 0xFF).
// Inputs: "pin PORT PIN LEVEL", "port PORT BYTE".

#include "SimI2cRegisterChip.h"
#include "SimModelCatalogue.h"

#include <cstdint>

struct SimTca5555State_t {
    SimI2cRegPointer_t pointer;
    uint8_t regs[8];
    uint8_t outside[2]; // levels driven onto the pins from outside
    uint8_t reserved[2];
    uint32_t writes;    // register bytes written from the bus
};

class cSimTca5555 : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();

    int SetInput(cSimContext& ctx, const std::vector<std::string>& args, std::string* message) override;
    std::string Describe(cSimContext& ctx) override;

    // The level of pin (0-7) of port (0-1): the output bit when the pin is
    // an output, the outside level otherwise. For models wired to the pin.
    static int PinLevel(cSimContext& ctx, int port, int pin);

protected:
    SimI2cRegPointer_t& Pointer(cSimContext& ctx) override;
    void SetPointer(SimI2cRegPointer_t& p, uint8_t byte) override;
    bool WriteRegister(cSimContext& ctx, uint8_t reg, uint8_t value) override;
    uint8_t ReadRegister(cSimContext& ctx, uint8_t reg) override;
};
