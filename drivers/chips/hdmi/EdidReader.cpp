/*
 * Walks the raw bytes of an EDID and hands each piece to a parser object, which keeps the results.
 * NewParser picks the parser by version, then Parse checks length and header, feeds it the base
 * block and goes through the extensions in order. A bad header stops at once, a missing or refused
 * extension ends the walk, and what was stored before that stays in the parser.
 */
#include "EdidReader.h"

#include "Cea861Extension.h"
#include "EdidV13.h"
#include "EdidV14.h"

#include <cstdio>
#include <cstring>

constexpr uint8_t cEdidReader::kHeader[8];

bool cEdidReader::HasHeader(const uint8_t* edid, size_t len)
{
    return edid != nullptr && len >= sizeof kHeader && std::memcmp(edid, kHeader, sizeof kHeader) == 0;
}

std::unique_ptr<EdidGeneric> cEdidReader::NewParser(const uint8_t* edid, size_t len)
{
    // EDID 1.0 to 1.3 give bytes 0x14, 0x15/0x16 and 0x18 their older
    // meanings; 1.4, a later revision (which keeps 1.4's) and bytes that
    // name no version 1 are read as 1.4.
    if (edid != nullptr && len > kRevisionByte && edid[kVersionByte] == 1 && edid[kRevisionByte] <= 3)
        return std::make_unique<EdidV13>();
    return std::make_unique<EdidV14>();
}

int cEdidReader::Parse(EdidGeneric& parser, const uint8_t* edid, size_t len)
{
    if (edid == nullptr || len < EdidGeneric::kBlockSize) {
        std::fprintf(stderr, "EDID of %zu bytes holds no base block\n", edid == nullptr ? size_t(0) : len);
        return 1;
    }
    if (!HasHeader(edid, len)) {
        std::fprintf(stderr, "EDID Header is not Valid\n");
        return 1;
    }
    EdidBlock_t block;
    std::memcpy(block.data(), edid, block.size());
    // A failed checksum does not stop the parse; it is returned at the end, after the fields are
    // filled. The input byte must go before the feature byte, because EdidV14 reads the latter by
    // the digital flag set from the former.
    int rc = parser.VerifyChecksum(block);
    (void)parser.ParseVideoInputDefinition(block[kInputByte]);
    (void)parser.ParseScreenSize(block[kScreenSizeByte], block[kScreenSizeByte + 1]);
    (void)parser.ParseFeatureSupport(block[kFeatureByte]);
    for (int i = 0; i < kBaseDescriptors; ++i)
        (void)parser.ParseDescriptor(block.data() + kFirstDescriptor + size_t(i) * kEdidDescriptorSize);
    const int count = parser.GetExtensionCount();
    for (int index = 1; index <= count; ++index) {
        // Whole blocks only: 256 bytes hold two, so index 1 passes and index 2 is refused.
        if (len / EdidGeneric::kBlockSize <= size_t(index)) {
            std::fprintf(stderr, "EDID extension %d of %d is missing: %zu bytes held\n", index, count, len);
            return 1;
        }
        std::memcpy(block.data(), edid + size_t(index) * EdidGeneric::kBlockSize, block.size());
        if (cCea861Extension::Parse(block, index, parser) != 0)
            return 1;
    }
    return rc;
}
