// The Dolby metadata frame's words held to bytes written out by hand: a
// writer's words become exactly those bytes, a reader takes each word back
// from its place, and a word the frame does not hold reads as nothing.

#include "HandBytes.h"
#include "MqDolbyMetadata.h"

#include <gtest/gtest.h>

namespace {

using namespace mqdolbymetadata;

const uint8_t* Data(const std::string& frame)
{
    return reinterpret_cast<const uint8_t*>(frame.data());
}

TEST(MqDolbyMetadataTest, WordsAreWrittenAsTheirBytesAndReadBackFromTheirPlace)
{
    const std::vector<int32_t> words = {kVersion, kDolbyDigitalPlus, 384, -2, 0x01020304};
    const std::string bytes = Bytes({0x03, 0, 0, 0,                 // version 3
                                     0x10, 0, 0, 0,                 // data type 16
                                     0x80, 0x01, 0, 0,              // 384
                                     0xFE, 0xFF, 0xFF, 0xFF,        // -2
                                     0x04, 0x03, 0x02, 0x01});      // 0x01020304
    EXPECT_EQ(FrameOf(words), bytes);
    EXPECT_EQ(WordsOf(bytes), words);
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), kVersionWord), 3);
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), kDataTypeWord), 16);
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), kDdDataRate), 384);
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), MsgWord{4}), 0x01020304);
}

TEST(MqDolbyMetadataTest, AWordPastTheFrameOrCutByItsEndIsNotRead)
{
    const std::string bytes = Bytes({3, 0, 0, 0, 28, 0, 0, 0, 7, 0, 0});
    EXPECT_EQ(WordsIn(bytes.size()), 2u);
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), kDataTypeWord), kDolbyE);
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), MsgWord{2}), 0) << "three bytes are no word";
    EXPECT_EQ(ReadWord(Data(bytes), bytes.size(), kDdBsmod), 0);
    EXPECT_EQ(ReadWord(nullptr, 8, kVersionWord), 0);
    EXPECT_EQ(WordsOf(bytes), (std::vector<int32_t>{3, 28}));
}

TEST(MqDolbyMetadataTest, DolbyEProgramRecordsFollowTheParameterBlock)
{
    // Word numbers as bytes: a record word's byte offset in the frame.
    const struct
    {
        MsgWord word;
        size_t byte;
    } cases[] = {
        {kDeCurrentProgram, 28},
        {RecordStart(0), 36},
        {InRecord(RecordStart(0), kRecDataRate), 48},
        {InRecord(RecordStart(1), kRecProgramId), 36 + 220 + 8},
        {InRecord(RecordStart(7), kRecLineComprProfile), 36 + 7 * 220 + 160},
        {RecordStart(kRecords), 36 + 8 * 220},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.word.n * kWordSize, c.byte) << "word " << c.word.n;
    EXPECT_EQ(kDdBsmod.n * kWordSize + kWordSize, kDigitalWords * kWordSize) << "the last Dolby Digital word";
}

} // namespace
