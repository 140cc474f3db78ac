#pragma once
// The LCD backlight driver chip on bus 5 (address 0x0C): a plain register
// chip with a register pointer and auto-increment. Every register write is
// kept (and in the access log) so tests can check the start-up settings and
// the brightness the programs chose; the chip has no behaviour a program
// reads back beyond its registers.

#include "SimI2cRegisterChip.h"

class cSimLcdDriver : public cSimI2cRegisterChip
{
public:
    static const SimModelInfo_t& Info();
};
