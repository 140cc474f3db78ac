/*
 * Validates one extension block and passes its contents to the caller's parser. Parse walks the
 * data blocks twice: CheckDataBlocks first proves the whole chain fits, then AnnounceDataBlock
 * uses each block, so a broken chain leaves the parser untouched. Detailed timings follow last.
 * Nothing is kept here between calls; all results live in the parser.
 */
#include "Cea861Extension.h"

#include <cstdio>

namespace {
// Values of the top three bits of a data block's first byte; 0 and 6 are reported as reserved.
enum DataBlockTag_e { kAudio = 1, kVideo = 2, kVendor = 3, kSpeaker = 4, kVesaDtc = 5, kExtended = 7 };
} // namespace

int cCea861Extension::CheckDataBlocks(const EdidBlock_t& block, int dtdOffset)
{
    for (int at = kFirstDataBlock; at < dtdOffset;) {
        // A header of 0x47 means tag 2 with 7 payload bytes, so a block at 4 is followed by one at
        // 12. Ending exactly at the DTD offset is allowed.
        const int length = block[size_t(at)] & 0x1F;
        if (at + 1 + length > dtdOffset) {
            std::fprintf(stderr, "CEA861D data block at byte %d of length %d runs past the DTD offset %d\n", at, length,
                         dtdOffset);
            return 1;
        }
        at += 1 + length;
    }
    return 0;
}

void cCea861Extension::AnnounceDataBlock(const EdidBlock_t& block, int at, EdidGeneric& parser)
{
    const int tag = block[size_t(at)] >> 5;
    const int length = block[size_t(at)] & 0x1F;
    const uint8_t* payload = block.data() + at + 1;
    switch (tag) {
    case kAudio:
        std::fprintf(stderr, "Audio Data Block:");
        for (int i = 0; i < length; ++i)
            std::fprintf(stderr, " %02x", unsigned(payload[i]));
        std::fprintf(stderr, "\n");
        break;
    case kVideo:
        std::fprintf(stderr, "Video Data Block of %d VICs\n", length);
        for (int i = 0; i < length; ++i)
            (void)parser.AddShortVideoDescriptor(payload[i]);
        break;
    case kVendor:
        std::fprintf(stderr, "Vendor Specific Data Block\n");
        break;
    case kSpeaker:
        std::fprintf(stderr, "Speaker Allocation Data Block\n");
        break;
    case kVesaDtc:
        std::fprintf(stderr, "VESA DTC Data Block\n");
        break;
    case kExtended:
        // An empty extended block has no tag byte of its own; payload[0] would already belong to
        // whatever follows.
        std::fprintf(stderr, "Extended Data Block, tag %u\n", length > 0 ? unsigned(payload[0]) : 0u);
        break;
    default:
        std::fprintf(stderr, "Reserved Data Block, tag %d\n", tag);
        break;
    }
}

int cCea861Extension::Parse(const EdidBlock_t& block, int blockIndex, EdidGeneric& parser)
{
    // Must stay the first check: cAdv7511 passes an all-zero block for these indexes.
    if (blockIndex >= 2) {
        std::fprintf(stderr, "Need to receive Segment 1 of EDID..WIP..\n");
        return 1;
    }
    if (block[0] != kTag) {
        std::fprintf(stderr, "Not an CEA861DExt\n...");
        return 1;
    }
    if (block[1] != kRevision) {
        std::fprintf(stderr, "An CEA861D EDID Ext but Not  supported revision %d\n...", int(block[1]));
        return 1;
    }
    if (!EdidGeneric::ChecksumOk(block)) {
        std::fprintf(stderr, "CEA861D Ext Block CheckSum failed !!!\n");
        return 1;
    }
    const int dtdOffset = block[2];
    // Offset 0 means neither data blocks nor timings. It counts as success, and the parser's CEA
    // flags are not set.
    if (dtdOffset == 0) {
        std::fprintf(stderr, "Empty CEA861D EDID EXT. !!!\n");
        return 0;
    }
    // Data blocks start at byte 4 and the checksum is byte 127.
    if (dtdOffset < kFirstDataBlock || dtdOffset > int(EdidGeneric::kBlockSize) - 1) {
        std::fprintf(stderr, "CEA861D DTD offset %d lies outside the block\n", dtdOffset);
        return 1;
    }
    if (CheckDataBlocks(block, dtdOffset) != 0)
        return 1;
    for (int at = kFirstDataBlock; at < dtdOffset; at += 1 + (block[size_t(at)] & 0x1F))
        AnnounceDataBlock(block, at, parser);
    // Has to precede the log lines, which read the flags back from the parser.
    parser.SetCeaFacts(block[3], dtdOffset);
    std::fprintf(stderr, "BasicAudSupport..? %u ycbcr 4:4:4/4:2:2..?%u/%u\n", unsigned(parser.HasBasicAudio()),
                 unsigned(parser.CeaYCbCr444()), unsigned(parser.CeaYCbCr422()));
    if (parser.CeaYCbCr422() && !parser.CeaYCbCr444())
        std::fprintf(stderr, "Something Very Strange...\n");
    // Descriptors end before the checksum byte.
    const int count = (int(EdidGeneric::kBlockSize) - 1 - dtdOffset) / kEdidDescriptorSize;
    // With 18-byte descriptors, offset 4 leaves room for 123 / 18 = 6 and offset 127 for none;
    // leftover bytes are ignored.
    for (int i = 0; i < count; ++i)
        (void)parser.ParseDescriptor(block.data() + dtdOffset + i * kEdidDescriptorSize);
    return 0;
}
