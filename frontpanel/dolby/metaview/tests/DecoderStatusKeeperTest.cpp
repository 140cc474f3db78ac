// The decoder status record across sequences of metadata messages, and its
// 56 wire bytes as the other front panels receive them.

#include "metaview/DecoderStatusKeeper.h"

#include "DolbyMetadataEncoder.h"
#include "ParsedMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace metaview;
using namespace dolbyproducers;

namespace {

// Sets only the two fields that these tests vary; the others keep the defaults of DigitalFields.
DigitalFields Digital(int32_t programs, int32_t acmod)
{
    DigitalFields f;
    f.programs = programs;
    f.acmod = acmod;
    return f;
}

// The arguments are the program configuration, the program count and the current program, in that
// order: DolbyE(12, 2, 2) means configuration 12 with program 2 of 2.
DolbyEFields DolbyE(int32_t config, int32_t programs, int32_t current)
{
    DolbyEFields f;
    f.programConfig = config;
    f.programs = programs;
    f.currentProgram = current;
    return f;
}

// Pins the record as it stands before any message has been applied. Mode 5 is used by none of the
// four stream kinds tested below, which give 4, 2, 1 and 0.
TEST(DecoderStatusKeeper, StartsUnknownWithModeFiveAndChanged)
{
    cDecoderStatusKeeper keeper;
    const DecoderStatus_t& s = keeper.Current();
    EXPECT_STREQ(s.DecoderState, "Unknown");
    EXPECT_STREQ(s.Codec, "Unknown");
    EXPECT_EQ(s.CodecMode, 5);
    EXPECT_EQ(s.Changed, 1);
    EXPECT_EQ(s.NumPrograms, 0);
    // The start value -1 differs from data type 0, so a first PCM message still counts as a change
    // although it leaves the program count at 0.
    EXPECT_EQ(keeper.LastDataType(), -1);
}

TEST(DecoderStatusKeeper, FirstMessageOfEveryKindIsAChangeAndStartsDecoding)
{
    // One row for each stream kind: data type 16 gives "DPlus", 1 gives "D", 0 gives "PCM", and
    // the Dolby E frame gives "E". Only the first row may set the Digital Plus flag.
    const struct
    {
        std::string frame;
        const char* codec;
        int32_t mode;
        uint8_t ddPlus;
    } rows[] = {{EncodeDigital(16, Digital(1, 7)), "DPlus", 4, 1},
                {EncodeDigital(1, Digital(1, 7)), "D", 2, 0},
                {EncodeDolbyE(DolbyE(0, 2, 1)), "E", 1, 0},
                {EncodeHeaderOnly(0), "PCM", 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.codec);
        // Each row needs a fresh keeper, because the change flag compares a message with what was
        // applied before it.
        cDecoderStatusKeeper keeper;
        keeper.Apply(Parsed(row.frame));
        const DecoderStatus_t& s = keeper.Current();
        EXPECT_STREQ(s.DecoderState, "Decoding");
        EXPECT_STREQ(s.Codec, row.codec);
        EXPECT_EQ(s.CodecMode, row.mode);
        EXPECT_EQ(s.IsDdPlus, row.ddPlus);
        EXPECT_EQ(s.Changed, 1);
    }
}

// The steps share one keeper and build on each other, so their order matters: each expected flag
// depends on the data type and count left by the step before.
TEST(DecoderStatusKeeper, ChangedOnlyWhenTheDataTypeOrTheProgramCountChanges)
{
    cDecoderStatusKeeper keeper;
    const std::string ddPlus = EncodeDigital(16, Digital(1, 7));
    keeper.Apply(Parsed(ddPlus));
    EXPECT_EQ(keeper.Current().Changed, 1);
    // Applying the identical frame again must clear the flag, which shows that it describes the
    // latest message and is not sticky.
    keeper.Apply(Parsed(ddPlus));
    EXPECT_EQ(keeper.Current().Changed, 0);
    // The data type stays 16 here, so the count going from 1 to 2 is the sole cause of the change.
    keeper.Apply(Parsed(EncodeDigital(16, Digital(2, 7))));
    EXPECT_EQ(keeper.Current().Changed, 1);
    EXPECT_EQ(keeper.Current().NumPrograms, 2);
    keeper.Apply(Parsed(EncodeDigital(16, Digital(2, 2)))); // only the coding mode
    EXPECT_EQ(keeper.Current().Changed, 0);
    EXPECT_EQ(keeper.Current().Acmod, 2);
    // Only the low 8 bits count: 258 is 2 programs again.
    keeper.Apply(Parsed(EncodeDigital(16, Digital(258, 2))));
    EXPECT_EQ(keeper.Current().Changed, 0);
    EXPECT_EQ(keeper.Current().NumPrograms, 2);
}

TEST(DecoderStatusKeeper, DigitalPlusThenDolbyEClearsTheDigitalPlusFlag)
{
    cDecoderStatusKeeper keeper;
    keeper.Apply(Parsed(EncodeDigital(16, Digital(1, 6))));
    EXPECT_EQ(keeper.Current().IsDdPlus, 1);
    keeper.Apply(Parsed(EncodeDolbyE(DolbyE(12, 2, 2))));
    const DecoderStatus_t& s = keeper.Current();
    // The flag has to be reset by the Dolby E message itself, since the record carries over from
    // one message to the next.
    EXPECT_EQ(s.IsDdPlus, 0);
    EXPECT_EQ(s.CodecMode, 1);
    EXPECT_STREQ(s.Codec, "E");
    EXPECT_EQ(s.ProgramConfig, 12);
    EXPECT_EQ(s.CurrentProgram, 2);
    EXPECT_EQ(s.NumPrograms, 2);
    EXPECT_EQ(s.Acmod, 6); // kept from the Dolby Digital Plus message
    EXPECT_EQ(s.Changed, 1);
    EXPECT_EQ(keeper.LastDataType(), 28);
}

// Each field is checked on its own: a code outside its range is dropped while the rest of the same
// message is still applied.
TEST(DecoderStatusKeeper, OutOfRangeCodesKeepThePreviousValues)
{
    cDecoderStatusKeeper keeper;
    keeper.Apply(Parsed(EncodeDigital(1, Digital(1, 3))));
    // Coding mode 8 is out of range, so the 3 from the first message stays.
    keeper.Apply(Parsed(EncodeDigital(1, Digital(1, 8))));
    EXPECT_EQ(keeper.Current().Acmod, 3);
    keeper.Apply(Parsed(EncodeDolbyE(DolbyE(5, 4, 3))));
    // Configuration 24 is refused and 5 stays, yet the current program 0 from this same message
    // replaces 3.
    keeper.Apply(Parsed(EncodeDolbyE(DolbyE(24, 4, 0))));
    EXPECT_EQ(keeper.Current().ProgramConfig, 5);
    EXPECT_EQ(keeper.Current().CurrentProgram, 0); // the current program is always taken
}

TEST(DecoderStatusKeeper, PcmKeepsTheProgramCountAndCurrentProgram)
{
    cDecoderStatusKeeper keeper;
    keeper.Apply(Parsed(EncodeDolbyE(DolbyE(2, 4, 3))));
    // Data type 2 is read as PCM, and a frame with only the header carries no program words, so
    // count 4 and current program 3 remain from the Dolby E message. The new data type alone
    // raises the change flag.
    keeper.Apply(Parsed(EncodeHeaderOnly(2)));
    const DecoderStatus_t& s = keeper.Current();
    EXPECT_EQ(s.NumPrograms, 4);
    EXPECT_EQ(s.CurrentProgram, 3);
    EXPECT_EQ(s.CodecMode, 0);
    EXPECT_STREQ(s.Codec, "PCM");
    EXPECT_EQ(s.Changed, 1);
}

TEST(DecoderStatusKeeper, WireBytesOfADolbyEStatus)
{
    cDecoderStatusKeeper keeper;
    // The three values differ from each other and from the mode and change flag, both 1, so a
    // program field written to the wrong offset shows up.
    keeper.Apply(Parsed(EncodeDolbyE(DolbyE(23, 8, 7))));
    uint8_t bytes[kDecoderStatusSize];
    EncodeDecoderStatus(keeper.Current(), bytes);
    // Offsets of the record: texts at 0 and 16, program count at 32, the
    // Dolby Digital Plus flag at 33, little-endian int32 at 36, 40, 48, 52,
    // the change flag at 44, padding zero.
    uint8_t expected[56] = {};
    // The text fills 8 of its 16 bytes; the rest must be zero, which the comparison of the whole
    // record also checks.
    memcpy(expected, "Decoding", 8);
    expected[16] = 'E';
    expected[32] = 8;
    // Each number here is below 256, so in little-endian order only its first byte is set and the
    // three after it stay zero.
    expected[36] = 1;
    expected[40] = 7;
    expected[44] = 1;
    expected[52] = 23;
    EXPECT_EQ(memcmp(bytes, expected, sizeof expected), 0);
}

} // namespace
