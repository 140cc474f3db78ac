/*
 * Reads the three version-dependent base block bytes by the EDID 1.3 rules and stores them in the
 * inherited fields. The three readings do not depend on each other's results, so their order is
 * free.
 */
#include "EdidV13.h"

#include <cstdio>

int EdidV13::ParseVideoInputDefinition(uint8_t byte)
{
    std::fprintf(stderr, "byteval for parsing %2x\n", unsigned(byte));
    mbDigital = (byte & 0x80) != 0;
    // The -1 marks an analogue input, not a failed read; cEdidReader::Parse ignores it and goes
    // on.
    if (!mbDigital) {
        std::fprintf(stderr, "EDID 1.3 analog video interface\n");
        return -1;
    }
    // Depth and interface are not stated before EDID 1.4.
    mbDfp = (byte & 0x01) != 0;
    std::fprintf(stderr, "EDID 1.3 digital video interface, DFP 1.x compatible %u\n", unsigned(mbDfp));
    return 0;
}

int EdidV13::ParseScreenSize(uint8_t horizontalCm, uint8_t verticalCm)
{
    // Leaving here also keeps the division below from a zero height.
    if (horizontalCm == 0 || verticalCm == 0) {
        std::fprintf(stderr, "Screen size undefined\n");
        return 0;
    }
    miHorizontalCm = horizontalCm;
    miVerticalCm = verticalCm;
    mfAspect = float(horizontalCm) / float(verticalCm);
    std::fprintf(stderr, "Asp Ratio %f\n", double(mfAspect));
    return 0;
}

int EdidV13::ParseFeatureSupport(uint8_t byte)
{
    ParseCommonFeatures(byte);
    // The mask limits the value to 0-3, which keeps it inside the four entries of kTypes.
    miDisplayColorType = (byte >> 3) & 0x03;
    mbRgb444 = mbYCbCr444 = mbYCbCr422 = false; // encodings come only from a CEA-861 extension
    static const char* const kTypes[] = {"Monochrome", "RGB colour", "Non-RGB colour", "Undefined"};
    std::fprintf(stderr, "display colour type..%s sRGB CS support..%u preferred timing..%u GTF..%u\n",
                 kTypes[miDisplayColorType], unsigned(mbSrgb), unsigned(mbPreferredNative),
                 unsigned(mbContinuousFrequency));
    return 0;
}
