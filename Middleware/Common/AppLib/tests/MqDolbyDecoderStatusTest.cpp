/*
 * Pins the 56-byte Dolby E status record to bytes written by hand, so that decoder and encoder are
 * each checked against the layout and not merely against each other. DolbyEWire is the shared
 * reference: one test decodes it field by field, another encodes the same values and expects it
 * back byte for byte. The remaining tests cover the record's offsets, frames of the wrong length,
 * null pointers, texts without a terminator, and the record as it stands before any message.
 */
#include "MqDolbyDecoderStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The wire bytes of a Dolby E status, written from the record's layout:
// texts at 0 and 16, the two flags at 32/33, then little-endian int32 at
// 36 and 40, the change flag at 44 and int32 at 48 and 52; padding zero.
std::vector<uint8_t> DolbyEWire()
{
    // Starting from zeros supplies the text terminators and the padding at 34-35 and 45-47, which
    // the encode test compares too.
    std::vector<uint8_t> w(56, 0);
    memcpy(&w[0], "Decoding", 8);
    w[16] = 'E';
    w[32] = 8;                                              // NumPrograms
    w[33] = 0;                                              // IsDdPlus
    w[36] = 0x01;                                           // CodecMode 1
    w[40] = 0xFE, w[41] = 0xFF, w[42] = 0xFF, w[43] = 0xFF; // CurrentProgram -2
    w[44] = 1;                                              // Changed
    w[48] = 0x07;                                           // Acmod 7
    w[52] = 0x17;                                           // ProgramConfig 23
    return w;
}

TEST(DecoderStatus, RecordIs56BytesWithTheWireOffsets)
{
    // A field whose type or order changes moves those after it; these checks then fail before any
    // value is misread.
    EXPECT_EQ(sizeof(DecoderStatus_t), 56u);
    EXPECT_EQ(offsetof(DecoderStatus_t, Codec), 16u);
    EXPECT_EQ(offsetof(DecoderStatus_t, NumPrograms), 32u);
    EXPECT_EQ(offsetof(DecoderStatus_t, IsDdPlus), 33u);
    EXPECT_EQ(offsetof(DecoderStatus_t, CodecMode), 36u);
    EXPECT_EQ(offsetof(DecoderStatus_t, CurrentProgram), 40u);
    EXPECT_EQ(offsetof(DecoderStatus_t, Changed), 44u);
    EXPECT_EQ(offsetof(DecoderStatus_t, Acmod), 48u);
    EXPECT_EQ(offsetof(DecoderStatus_t, ProgramConfig), 52u);
}

TEST(DecoderStatus, DecodesEachFieldFromItsBytes)
{
    const std::vector<uint8_t> wire = DolbyEWire();
    DecoderStatus_t s{};
    ASSERT_TRUE(DecodeDecoderStatus(wire.data(), wire.size(), &s));
    EXPECT_STREQ(s.DecoderState, "Decoding");
    EXPECT_STREQ(s.Codec, "E");
    EXPECT_EQ(s.NumPrograms, 8);
    EXPECT_EQ(s.IsDdPlus, 0);
    EXPECT_EQ(s.CodecMode, 1);
    EXPECT_EQ(s.CurrentProgram, -2);
    EXPECT_EQ(s.Changed, 1);
    EXPECT_EQ(s.Acmod, 7);
    EXPECT_EQ(s.ProgramConfig, 23);
}

TEST(DecoderStatus, EncodesTheSameBytesWithZeroPadding)
{
    DecoderStatus_t s;
    // strcpy stops at the terminator, so bytes 9-15 of the state text keep 0xAB. An encoder that
    // copied the struct whole would fail the comparison below.
    memset(&s, 0xAB, sizeof s); // padding and text tails full of garbage
    strcpy(s.DecoderState, "Decoding");
    strcpy(s.Codec, "E");
    s.NumPrograms = 8;
    s.IsDdPlus = 0;
    s.CodecMode = 1;
    s.CurrentProgram = -2;
    s.Changed = 1;
    s.Acmod = 7;
    s.ProgramConfig = 23;
    uint8_t bytes[kDecoderStatusSize];
    EncodeDecoderStatus(s, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), DolbyEWire());
}

TEST(DecoderStatus, ShortFramesAreRefusedLongerOnesGiveTheirFirst56Bytes)
{
    std::vector<uint8_t> wire = DolbyEWire();
    DecoderStatus_t s = InitialDecoderStatus();
    // One byte short of the record: decoding must fail before it writes to the output.
    EXPECT_FALSE(DecodeDecoderStatus(wire.data(), 55, &s));
    EXPECT_STREQ(s.DecoderState, "Unknown"); // untouched
    EXPECT_FALSE(DecodeDecoderStatus(nullptr, 56, &s));
    EXPECT_FALSE(DecodeDecoderStatus(wire.data(), 56, nullptr));
    // Now 57 bytes: the surplus byte is ignored and ProgramConfig still comes from bytes 52-55.
    wire.push_back(0x55);
    ASSERT_TRUE(DecodeDecoderStatus(wire.data(), wire.size(), &s));
    EXPECT_EQ(s.ProgramConfig, 23);
}

TEST(DecoderStatus, UnterminatedTextsEndWithinTheirField)
{
    std::vector<uint8_t> wire = DolbyEWire();
    // All 16 bytes are filled, leaving no terminator on the wire; the decoded text keeps 15
    // characters and ends in a zero.
    memset(&wire[0], 'X', 16);
    memset(&wire[16], 'Y', 16);
    DecoderStatus_t s{};
    ASSERT_TRUE(DecodeDecoderStatus(wire.data(), wire.size(), &s));
    EXPECT_EQ(strlen(s.DecoderState), 15u);
    EXPECT_EQ(strlen(s.Codec), 15u);
}

TEST(DecoderStatus, InitialRecordBeforeAnyDecoderMessage)
{
    const DecoderStatus_t s = InitialDecoderStatus();
    EXPECT_STREQ(s.DecoderState, "Unknown");
    EXPECT_STREQ(s.Codec, "Unknown");
    EXPECT_EQ(s.CodecMode, 5);
    EXPECT_EQ(s.Changed, 1);
    EXPECT_EQ(s.NumPrograms, 0);
    EXPECT_EQ(s.CurrentProgram, 0);
    EXPECT_EQ(s.Acmod, 0);
    EXPECT_EQ(s.ProgramConfig, 0);
}

} // namespace
