/*
 * Reads the version-dependent base block bytes by the EDID 1.4 rules and stores them in the
 * inherited fields. ParseVideoInputDefinition has to run before ParseFeatureSupport, because the
 * digital flag it sets decides what two of the feature bits mean. The screen size stands apart
 * from both.
 */
#include "EdidV14.h"

#include <cstdio>

int EdidV14::ParseVideoInputDefinition(uint8_t byte)
{
    std::fprintf(stderr, "byteval for parsing %2x\n", unsigned(byte));
    if ((byte & 0x80) == 0) {
        std::fprintf(stderr, "Seems to be Aalog Video interface");
        mbDigital = false;
        return -1;
    }
    mbDigital = true;
    const unsigned depth = (byte >> 4) & 0x07;
    // Codes step by two bits per component: byte 0xA2 has code 2, giving 2 x 2 + 4 = 8. Code 0
    // states no depth and leaves the field as it was.
    if (depth != 0)
        muBitsPerComponent = 2 * depth + 4;
    std::fprintf(stderr, "bitspercompo from byte 0x14:0x%2x %u\n", unsigned(byte), muBitsPerComponent);
    miInterface = byte & 0x0F;
    // Only codes 1 to 3 write mbDvi; the others leave it unchanged.
    switch (miInterface) {
    case 1:
        std::fprintf(stderr, "DVI monitor is detected\n");
        mbDvi = true;
        break;
    case 2:
    case 3:
        std::fprintf(stderr, "HDMI-a monitor detected\n");
        mbDvi = false;
        break;
    case 4:
        std::fprintf(stderr, "MDDI monitor detected\n");
        break;
    case 5:
        std::fprintf(stderr, "DisplayPort is supported\n");
        break;
    default:
        std::fprintf(stderr, "undefined digital interface");
        break;
    }
    return 0;
}

int EdidV14::ParseScreenSize(uint8_t horizontalCm, uint8_t verticalCm)
{
    if (horizontalCm != 0 && verticalCm != 0) {
        miHorizontalCm = horizontalCm;
        miVerticalCm = verticalCm;
        mfAspect = float(horizontalCm) / float(verticalCm);
    } else if (horizontalCm != 0) {
        std::fprintf(stderr, "Lanscape Scr\n");
        // With one byte 0 the other encodes a ratio, not centimetres, so no size is stored. A
        // value of 79 gives 178 / 100 = 1.78 (16:9) here, and 100 / 178 = 0.56 in the portrait
        // case.
        mfAspect = float(horizontalCm + 99) / 100.0f;
    } else if (verticalCm != 0) {
        std::fprintf(stderr, "Portrait Scr\n");
        mfAspect = 100.0f / float(verticalCm + 99);
    }
    std::fprintf(stderr, "Asp Ratio %f\n", double(mfAspect));
    return 0;
}

int EdidV14::ParseFeatureSupport(uint8_t byte)
{
    ParseCommonFeatures(byte);
    const unsigned formats = (byte >> 3) & 0x03;
    // Before the input byte is read mbDigital is false, and the bits would be taken as a colour
    // type.
    if (mbDigital) {
        // Bits 4-3 of a digital input: 00 RGB 4:4:4, 01 + YCbCr 4:4:4,
        // 10 + YCbCr 4:2:2, 11 all three.
        mbRgb444 = true;
        mbYCbCr444 = (formats & 0x01) != 0;
        mbYCbCr422 = (formats & 0x02) != 0;
        miDisplayColorType = -1;
    } else {
        // An analogue input states its display colour type instead.
        mbRgb444 = mbYCbCr444 = mbYCbCr422 = false;
        miDisplayColorType = int(formats);
        if (formats == 0)
            std::fprintf(stderr, "Monochrome...display\n");
    }
    std::fprintf(stderr, "sRGB CS support..%u NativePixFormat is in Preferred Timing Mode..%u\n", unsigned(mbSrgb),
                 unsigned(mbPreferredNative));
    std::fprintf(stderr, "isDisp cont.freq.. %u Native Refresh Rate in Preferred Timing Mode..%u\n",
                 unsigned(mbContinuousFrequency), unsigned(mbPreferredNative));
    std::fprintf(stderr, "support of ycbcr422..%u ycbcr444..%u RGB444..%u\n", unsigned(mbYCbCr422),
                 unsigned(mbYCbCr444), unsigned(mbRgb444));
    return 0;
}
