#pragma once
// Reads a whole EDID (the bytes a monitor returned) into a parser (the one
// NewParser gives for the EDID's version, for a monitor): the base
// block's header, checksum, input definition, screen size, feature support
// and four descriptors, then each extension the base block announces, as far
// as the bytes go. The extension count and every block's place are checked
// against the bytes held before they are used.

#include "EdidGeneric.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cEdidReader
{
public:
    static constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    static constexpr size_t kVersionByte = 0x12;
    static constexpr size_t kRevisionByte = 0x13;
    static constexpr size_t kInputByte = 0x14;
    static constexpr size_t kScreenSizeByte = 0x15;
    static constexpr size_t kFeatureByte = 0x18;
    static constexpr size_t kFirstDescriptor = 0x36;
    static constexpr int kBaseDescriptors = 4;

    // True when the first 8 bytes are the EDID header (len >= 8).
    static bool HasHeader(const uint8_t* edid, size_t len);
    // The parser for the EDID's structure version (bytes 0x12 and 0x13):
    // EdidV13 for EDID 1.0 to 1.3, EdidV14 otherwise.
    static std::unique_ptr<EdidGeneric> NewParser(const uint8_t* edid, size_t len);
    // 0 when the base block and every announced extension were read and
    // verified; 1 when something was refused or missing (what could be read
    // is in the parser).
    [[nodiscard]] static int Parse(EdidGeneric& parser, const uint8_t* edid, size_t len);
};
