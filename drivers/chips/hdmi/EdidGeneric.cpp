/*
 * Turns single bytes and blocks of a monitor's EDID into the fields that the getters return. The
 * version parsers override the input and feature readings and call ParseCommonFeatures for the
 * bits they share; checksum, descriptors and CEA values are handled here for both. Timings and
 * VICs are appended, so a parser used for a second EDID would still hold those of the first.
 */
#include "EdidGeneric.h"

#include <cstdio>

int EdidGeneric::ParseVideoInputDefinition(uint8_t byte)
{
    if ((byte & 0x80) != 0)
        std::fprintf(stderr, "Base..Seems to be Digital Video interface");
    else
        std::fprintf(stderr, "Base..Seems to be Analog Video interface");
    return 0;
}

int EdidGeneric::ParseFeatureSupport(uint8_t byte)
{
    std::fprintf(stderr, "feature support byte val %2x\n", unsigned(byte));
    return 0;
}

void EdidGeneric::ParseCommonFeatures(uint8_t byte)
{
    mbStandby = (byte & 0x80) != 0;
    mbSuspend = (byte & 0x40) != 0;
    mbActiveOff = (byte & 0x20) != 0;
    mbSrgb = (byte & 0x04) != 0;
    mbPreferredNative = (byte & 0x02) != 0;
    mbContinuousFrequency = (byte & 0x01) != 0;
}

bool EdidGeneric::ChecksumOk(const EdidBlock_t& block)
{
    unsigned sum = 0;
    for (uint8_t b : block)
        sum += b;
    return (sum & 0xFF) == 0;
}

int EdidGeneric::VerifyChecksum(const EdidBlock_t& block)
{
    const bool verified = ChecksumOk(block);
    if (verified)
        std::fprintf(stderr, "EEDID Block is CheckSum verified\n");
    // Stored even after a bad sum, since cEdidReader::Parse takes its loop bound from it and reads
    // on.
    miExtensionCount = block[kExtensionCountByte];
    std::fprintf(stderr, "Number of Extension Blocks %d\n", miExtensionCount);
    return verified ? 0 : 1;
}

int EdidGeneric::ParseDescriptor(const uint8_t* descriptor)
{
    EdidDetailedTiming_t t;
    if (!EdidDecodeDetailedTiming(descriptor, &t)) {
        std::fprintf(stderr, "This is Display Descr with Tag %2x\n", unsigned(descriptor[3]));
        return 1;
    }
    std::fprintf(stderr, "Pixclk %u %u %u\n", unsigned(t.pixelClock), unsigned(t.hActive), unsigned(t.vActive));
    mDetailedTimings.push_back(t);
    return 0;
}

bool EdidGeneric::AddShortVideoDescriptor(uint8_t svd)
{
    if (svd == 0 || svd == 128 || svd >= 254)
        return false;
    // Only 129-192 carry bit 7 as a native mark: 144 gives native VIC 16, while 193 is a plain VIC
    // and keeps its value.
    const bool native = svd > 128 && svd <= 192;
    const uint8_t vic = native ? uint8_t(svd & 0x7F) : svd;
    mVics.push_back(vic);
    if (native) {
        std::fprintf(stderr, "This is Native VIC for this display\n");
        // The first native VIC is kept; 0 can mean "none yet" because svd 0 was refused above.
        if (miNativeVic == 0)
            miNativeVic = vic;
    }
    return true;
}

void EdidGeneric::SetCeaFacts(uint8_t byte3, int dtdOffset)
{
    mbBasicAudio = (byte3 & 0x40) != 0;
    mbCeaYCbCr444 = (byte3 & 0x20) != 0;
    mbCeaYCbCr422 = (byte3 & 0x10) != 0;
    miNativeDtds = byte3 & 0x0F;
    miDtdOffset = dtdOffset;
}
