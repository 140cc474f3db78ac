#pragma once
// EDID 1.4 readings of the base block's input definition, screen size and
// feature support bytes (VESA E-EDID 1.4, section 3.6).

#include "EdidGeneric.h"

class EdidV14 : public EdidGeneric
{
public:
    // Byte 0x14: digital input with its colour depth and interface; -1 for
    // an analogue input, else 0.
    int ParseVideoInputDefinition(uint8_t byte) override;
    // Bytes 0x15/0x16: the size in cm (aspect = h / v), or a landscape or
    // portrait aspect ratio when one of them is 0; both 0 keep the aspect.
    int ParseScreenSize(uint8_t horizontalCm, uint8_t verticalCm) override;
    // Byte 0x18: power management, colour formats, sRGB, preferred timing
    // and continuous frequency.
    int ParseFeatureSupport(uint8_t byte) override;
};
