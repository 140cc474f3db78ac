#pragma once
// EDID 1.3 readings of the base block's input definition, screen size and
// feature support bytes (VESA E-EDID 1.3, section 3.6; also what EDID 1.0
// to 1.2 blocks mean by them). They differ from EDID 1.4's where a monitor
// would otherwise be misread:
// - byte 0x14 of a digital input holds only the DFP 1.x compatibility bit
//   (bit 0): no colour depth and no interface are stated;
// - bytes 0x15/0x16 are the size in cm, and a zero in either means the size
//   is undefined (no aspect ratio is encoded there);
// - bits 4-3 of byte 0x18 give the display colour type for every input
//   (monochrome, RGB, non-RGB, undefined): the base block states no colour
//   encodings (those come from a CEA-861 extension), and bit 0 is "GTF
//   timings supported" (kept as the continuous-frequency flag).

#include "EdidGeneric.h"

class EdidV13 : public EdidGeneric
{
public:
    // Byte 0x14: -1 for an analogue input, else 0.
    int ParseVideoInputDefinition(uint8_t byte) override;
    // Bytes 0x15/0x16: the size and its aspect when both are given;
    // otherwise nothing is stored.
    int ParseScreenSize(uint8_t horizontalCm, uint8_t verticalCm) override;
    // Byte 0x18: power management, display colour type, sRGB, preferred
    // timing and GTF support.
    int ParseFeatureSupport(uint8_t byte) override;

    // Bit 0 of a digital input's byte 0x14.
    bool IsDfpCompatible() const { return mbDfp; }

private:
    bool mbDfp = false;
};
