#pragma once
// The CEA-861 extension block walk: checks the block (segment, tag, revision
// 3, checksum, DTD offset, every data block's length against the DTD
// offset), then hands its short video descriptors, its basic audio and
// YCbCr flags and its detailed timings to the parser. A malformed block is
// refused with its line on standard error before anything of it is used.

#include "EdidGeneric.h"

class cCea861Extension
{
public:
    static constexpr uint8_t kTag = 0x02;
    static constexpr uint8_t kRevision = 3;
    static constexpr int kFirstDataBlock = 4;

    // blockIndex: the block's place in the EDID (1 for the first extension;
    // 2 and beyond lie in the second segment, which the transmitter does not
    // read). 0 when parsed (or empty), 1 when refused.
    [[nodiscard]] static int Parse(const EdidBlock_t& block, int blockIndex, EdidGeneric& parser);

private:
    // The data block walk's check: 0 when every block ends by the DTD
    // offset.
    static int CheckDataBlocks(const EdidBlock_t& block, int dtdOffset);
    static void AnnounceDataBlock(const EdidBlock_t& block, int at, EdidGeneric& parser);
};
