// The metadata page's lines of each stream kind, written out from the
// message description's display lists and value tables, and the value
// tables' edges.

#include "metaview/DolbyMetadataMessage.h"
#include "metaview/DolbyMetadataText.h"

#include "DolbyMetadataEncoder.h"
#include "ParsedMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace metaview;
using namespace dolbyproducers;
using Lines = std::vector<std::string>;

namespace {

// Encodes stream messages with the test encoder, parses them through Parsed and compares what
// DolbyMetadataLines makes of them with a complete list of strings. Because the whole vector is
// compared, a missing, extra or reordered line fails, and so does a changed space or line break
// inside one. The last two tests call the value-table functions directly with codes inside and
// past the ends of the tables, where some functions return nullptr and others a fallback text.
TEST(DolbyMetadataText, DolbyDigitalPlusLinesInPageOrder)
{
    DigitalFields f; // 448 kbit/s, 1 program, 48 kHz, 6 blocks, 3/2, LFE on, bsid 16, -27 dB, CM
    EXPECT_EQ(DolbyMetadataLines(Parsed(EncodeDigital(16, f))),
              (Lines{"Stream Type \nDolby Digital Plus", "Data rate (kbps) \n 448", "No. of program/s \n 1",
                     "Sample Rate (kHz) \n48", "Blocks per frame code \n6 blocks per syncframe",
                     "Coding Mode\n3/2 (5.1) [L, C, R, Ls, Rs]", "LFE channel status\nON",
                     "Bit Stream Identification \n16", "Bitstream mode \nMain audio service: complete main (CM)",
                     "Dialnorm (dB)\n-27"}));
}

// Seven lines remain of the ten in the previous test: an acmod, dialnorm or bsmod outside its
// range removes the whole line, heading included, and the rest close up in the same order.
TEST(DolbyMetadataText, DolbyDigitalLeavesOutValuesOutsideTheirTables)
{
    DigitalFields f;
    f.dataRate = 192;
    f.programs = 2;
    f.fscod = 1;
    f.numblkscod = 0;
    f.acmod = 8;    // outside 0..7: no coding-mode line
    f.lfeon = 0;
    f.bsid = 8;
    f.dialnorm = 0; // outside 1..31: no dialnorm line
    f.bsmod = -1;   // outside 0..7: no bitstream-mode line
    // The first argument picks the stream type, 1 here and 16 for Dolby Digital Plus, separately
    // from f.bsid, which the identification line shows as 8.
    EXPECT_EQ(DolbyMetadataLines(Parsed(EncodeDigital(1, f))),
              (Lines{"Stream Type \nDolby Digital", "Data rate (kbps) \n 192", "No. of program/s \n 2",
                     "Sample Rate (kHz) \n44.1", "Blocks per frame code \n1 block per syncframe",
                     "LFE channel status\nOFF", "Bit Stream Identification \n8"}));
}

TEST(DolbyMetadataText, DolbyELinesOfTheSelectedProgramWithExtendedFields)
{
    DolbyEFields f;
    f.programConfig = 0;
    f.frameRate = 3;
    f.originalFrameRate = 4;
    // With subSegmentId 1 the list carries the original frame rate, Surround Ex and A/D converter
    // lines; the next test sets 0 and expects none of the three.
    f.subSegmentId = 1;
    f.programs = 2;
    f.currentProgram = 2;
    // currentProgram counts from one, so program 2 reads records[1]; values put in another record
    // would not reach the lines.
    ProgramFields& p = f.records[1];
    p.dataRate = 384;
    p.copyright = 1;
    p.dsurexmod = 2;
    p.adConverter = 1;
    p.roomType = 2;
    p.originalBitstream = 0;
    // 31 is the top of the dialnorm range and prints negated, as -31; the next test's 32 loses its
    // line.
    p.dialnorm = 31;
    p.acmod = 2;
    p.dsurmod = 1;
    p.bsmod = 7; // with acmod 2: karaoke
    p.mixLevel = 85;
    p.lfeChannel = 0;
    // The blank after "Not Encoded" belongs to the expected text and has to stay, as the
    // comparison is exact.
    EXPECT_EQ(DolbyMetadataLines(Parsed(EncodeDolbyE(f))),
              (Lines{"Stream Type \nDolby E", "Program configuration \n5.1+2", "Frame rate \n25 fps",
                     "Original frame rate\n29.97 fps", "No. of program/s \n 2",
                     "Copyright Protected \nProtected", "Data Rate \n384 (kbps)",
                     "Surround Ex Mode \nPro Logic IIx-encoded", "A/D Converter Type \nHDCD",
                     "Room Type \nSmall Room, Flat monitor", "Original Bitstream \nNo",
                     "Dialogue Level \n-31 (dB)", "Audio Coding Mode\n2/0 (stereo) [L, R]",
                     "Dolby Surround Mode \nDolby Surround Not Encoded ",
                     "Bitstream mode \nMain audio service: karaoke", "Mixing Level \n85 dBSPL",
                     "LFE Channel \nOff"}));
}

TEST(DolbyMetadataText, DolbyEWithoutExtendedFieldsAndWithCodesOutOfRange)
{
    DolbyEFields f;
    f.programConfig = 24; // no configuration line
    f.frameRate = 0;      // an empty value
    // FrameRateText returns nullptr for 6, so this code has no text at all, whereas frame rate 0
    // above keeps its heading with nothing after it.
    f.originalFrameRate = 6;
    f.subSegmentId = 0;
    f.programs = 1;
    f.currentProgram = 0; // record 0
    ProgramFields& p = f.records[0];
    p.copyright = 2;
    // Room type 7 and dsurmod 3 keep their lines with the text "Reserved", unlike dialnorm 32,
    // which drops its line.
    p.roomType = 7;
    p.originalBitstream = 1;
    p.dialnorm = 32;
    p.acmod = 1;
    p.dsurmod = 3;
    p.bsmod = 7; // with acmod 1: voice over
    p.mixLevel = 105;
    // 5 still reads as On, so the LFE line does not depend on a code of exactly 1.
    p.lfeChannel = 5;
    p.dataRate = 448;
    EXPECT_EQ(DolbyMetadataLines(Parsed(EncodeDolbyE(f))),
              (Lines{"Stream Type \nDolby E", "Frame rate \n", "No. of program/s \n 1",
                     "Copyright Protected \nNot Protected", "Data Rate \n448 (kbps)", "Room Type \nReserved",
                     "Original Bitstream \nYes", "Audio Coding Mode\n1/0 (mono) [C]",
                     "Dolby Surround Mode \nReserved", "Bitstream mode \nAssociated service: voice over (VO)",
                     "Mixing Level \n105 dBSPL", "LFE Channel \nOn"}));
}

TEST(DolbyMetadataText, PcmIsOneLine)
{
    EXPECT_EQ(DolbyMetadataLines(Parsed(EncodeHeaderOnly(2))), (Lines{"Stream Type \nPCM"}));
}

TEST(DolbyMetadataText, SampleRatesFromFscodAndTheReducedCode)
{
    // fscod 0 to 2 settle the rate alone, so the 9 beside them must not matter. With fscod 3 the
    // second code decides, 3/1 giving 22.05, and -1 behaves the same way.
    const struct
    {
        int32_t fscod, fscod2;
        const char* text;
    } rows[] = {{0, 9, "48"},      {1, 9, "44.1"},  {2, 9, "32"},       {3, 0, "24"},
                {3, 1, "22.05"},   {3, 2, "16"},    {3, 3, "Reserved"}, {-1, 1, "22.05"}};
    for (const auto& row : rows)
        EXPECT_STREQ(SampleRateText(row.fscod, row.fscod2), row.text) << row.fscod << "/" << row.fscod2;
}

TEST(DolbyMetadataText, TablesAndTheirFallbacks)
{
    EXPECT_STREQ(AudioCodingModeText(0), "1+1 (dual mono) [Ch1, Ch2]");
    // nullptr is what makes a line disappear from the page, as with acmod 8 in the Dolby Digital
    // test.
    EXPECT_EQ(AudioCodingModeText(-1), nullptr);
    EXPECT_STREQ(BitStreamModeText(6, 2), "Associated service: emergency (E)");
    EXPECT_EQ(BitStreamModeText(8, 1), nullptr);
    EXPECT_STREQ(ProgramConfigText(23), "7.1 Screen");
    EXPECT_STREQ(ProgramConfigText(10), "8x1");
    EXPECT_STREQ(FrameRateText(1), "23.98 fps");
    EXPECT_STREQ(FrameRateText(5), "30 fps");
    EXPECT_EQ(FrameRateText(6), nullptr);
    EXPECT_STREQ(BlocksPerFrameText(1), "2 blocks per syncframe");
    EXPECT_STREQ(BlocksPerFrameText(2), "3 blocks per syncframe");
    // -4 falls back to the 6-block text instead of nullptr, so the blocks line stays even for a
    // code out of range.
    EXPECT_STREQ(BlocksPerFrameText(-4), "6 blocks per syncframe");
    EXPECT_STREQ(SurroundExModeText(0), "Not Indicated");
    EXPECT_STREQ(SurroundExModeText(1), "Pro Logic IIx");
    EXPECT_STREQ(SurroundExModeText(9), "Pro Logic IIz-encoded ");
    EXPECT_STREQ(RoomTypeText(1), "Large Room, X curve monitor");
    EXPECT_STREQ(DolbySurroundModeText(2), "Dolby Surround encoded");
    EXPECT_STREQ(CompressionProfileText(5), "Speech");
    EXPECT_STREQ(CompressionProfileText(6), "reserved");
    EXPECT_STREQ(CompressionProfileText(-1), "reserved");
    EXPECT_STREQ(StreamTypeText(eDolbyStream::DolbyDigitalPlus), "Dolby Digital Plus");
}

} // namespace
