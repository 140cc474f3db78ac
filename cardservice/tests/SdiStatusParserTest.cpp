// The card's SDI status-word decoder against its word layout: lock (bit 9),
// scan (bit 8), receiver mode (bits 10-11, with bits 14/15 for 6G/12G where
// supported, bit 16 for 3G level B), picture format (bits 4-7), frame rate
// (bits 0-3), 1/1.001 clock family (bit 12), bit 20 and the position mask
// (bits 32-36); total lines per frame as SMPTE 274/296/295 and ST 125 /
// ITU-R BT.601 give them for 1080, 720, 525 and 625-line pictures.

#include "cardservice/SdiStatusParser.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>

using namespace cardd;

namespace {

// Hands the decoder a chosen status word: Decode stores the word first and then decodes, since
// DecodeStatus works on the stored one. The table test makes a new object for each row, while the
// tests after it reuse one for several words and so also check that nothing is left over from the
// decode before.
class cWord : public cSdiStatusParser
{
public:
    explicit cWord(bool supports12G) : cSdiStatusParser(supports12G) {}
    uint64_t Encode() override { return GetStatusWord(); }
    void Decode(uint64_t word)
    {
        SetStatusWord(word);
        DecodeStatus();
    }
};

// One status word with everything the decoder should report for it. Words are given with the lock
// bit set; unlocked ones have a test of their own.
struct DecodeCase {
    const char* name;
    uint64_t word;
    bool supports12G;
    const char* text;
    // As the rows show: 0 unknown, 1 SD, 2 HD, 3 3G, 4 6G and 6 12G.
    int mode;
    int level;
    // 1 is interlaced and 2 progressive.
    int scan;
    int format;
    // The code the decoder reports, not the raw bits: raw 0 and 12 both come back as 15, unknown.
    int rate;
    // Total lines including blanking, so 1125 for a 1080-line picture.
    double linesPerFrame;
    uint32_t width;
    uint32_t height;
    // Frames per second times 1000, 0 when the rate is unknown. For interlaced pictures it is half
    // the displayed rate: 29970 against 59.94.
    uint32_t rateX1000;
    double displayRate;
};

// Take 0x1206: bit 12 gives the fractional family, bit 9 the lock, clear bit 8 interlaced, clear
// bits 10-11 HD, format 0 1080 lines and rate 6 29.97 frames, shown as 59.94 fields. In 0x830B bit
// 15 means 12G only where supported; otherwise bits 10-11 decide and the same word reads as HD.
const DecodeCase kCases[] = {
    {"ThreeGLevelA1080p50", 0xB09, false, "3G/1080p/50.00Hz", 3, 1, 2, 0, 9, 1125, 1920, 1080, 50000, 50.0},
    {"ThreeGLevelB", 0x10B09, false, "3G/1080p/50.00Hz", 3, 2, 2, 0, 9, 1125, 1920, 1080, 50000, 50.0},
    {"HdInterlaced5994", 0x1206, true, "HD/1080i/59.94Hz", 2, 0, 1, 0, 6, 1125, 1920, 1080, 29970, 59.94},
    {"TwoKProgressive24", 0x323, true, "2K/1080p/24.00Hz", 2, 0, 2, 2, 3, 1125, 2048, 1080, 24000, 24.0},
    {"TwelveG2160p60", 0x830B, true, "12G/2160p/60.00Hz", 6, 0, 2, 0, 11, 1125, 1920, 1080, 60000, 60.0},
    {"TwelveGWordWithout12G", 0x830B, false, "HD/1080p/60.00Hz", 2, 0, 2, 0, 11, 1125, 1920, 1080, 60000, 60.0},
    {"SixG", 0x430A, true, "6G/2160p/59.94Hz", 4, 0, 2, 0, 10, 1125, 1920, 1080, 59940, 59.94},
    {"SixGWordWithout12G", 0x430A, false, "HD/1080p/59.94Hz", 2, 0, 2, 0, 10, 1125, 1920, 1080, 59940, 59.94},
    {"UnknownFormatIs1080WithOneLine", 0x359, false, "HD/1080p/50.00Hz", 2, 0, 2, 0, 9, 1, 0, 0, 50000, 50.0},
    {"RateZeroIsUnknown", 0x300, false, "HD/1080p/1.00Hz", 2, 0, 2, 0, 15, 1125, 1920, 1080, 0, 1.0},
    {"RateZeroInterlacedDoubles", 0x200, false, "HD/1080i/2.00Hz", 2, 0, 1, 0, 15, 1125, 1920, 1080, 0, 2.0},
    {"RateTwelveIsUnknown", 0x30C, false, "HD/1080p/1.00Hz", 2, 0, 2, 0, 15, 1125, 1920, 1080, 0, 1.0},
    {"NtscHasNoScanLetter", 0x1686, false, "SD/NTSC/59.94Hz", 1, 0, 1, 8, 6, 525, 720, 486, 29970, 59.94},
    {"Pal", 0x695, false, "SD/PAL/50.00Hz", 1, 0, 1, 9, 5, 625, 720, 576, 25000, 50.0},
    {"Hd720p5994", 0x131A, false, "HD/720p/59.94Hz", 2, 0, 2, 1, 10, 750, 1280, 720, 59940, 59.94},
    {"Smpte295", 0x337, false, "HD/1080pp/30.00Hz", 2, 0, 2, 3, 7, 1125, 1920, 1080, 30000, 30.0},
    {"ModeThreeIsUnknown", 0xF08, false, "Unknown/1080p/48.00Hz", 0, 0, 2, 0, 8, 1125, 1920, 1080, 48000, 48.0},
    {"Fractional2398", 0x1302, false, "HD/1080p/23.98Hz", 2, 0, 2, 0, 2, 1125, 1920, 1080, 23976, 23.98},
    {"Fractional4795", 0x1304, false, "HD/1080p/47.95Hz", 2, 0, 2, 0, 4, 1125, 1920, 1080, 47950, 47.95},
};

class SdiDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(SdiDecodeTest, DecodesTheWordAndBuildsTheText)
{
    const DecodeCase& c = GetParam();
    cWord d(c.supports12G);
    d.Decode(c.word);
    EXPECT_EQ(d.GetStatusString(), c.text);
    EXPECT_TRUE(d.IsLocked());
    EXPECT_EQ(d.GetRxMode(), c.mode);
    EXPECT_EQ(d.Get3GLevel(), c.level);
    EXPECT_EQ(d.GetScan(), c.scan);
    EXPECT_EQ(d.IsInterlaced(), c.scan == 1);
    EXPECT_EQ(d.GetFormat(), c.format);
    EXPECT_EQ(d.GetRateCode(), c.rate);
    EXPECT_DOUBLE_EQ(d.GetLinesPerFrame(), c.linesPerFrame);
    EXPECT_EQ(d.GetWidth(), c.width);
    EXPECT_EQ(d.GetHeight(), c.height);
    EXPECT_EQ(d.GetRateX1000(), c.rateX1000);
    // The display rate is the rounded figure: 59.94, not 60000/1001 = 59.94006, which this
    // tolerance would reject. GetFramesPerSecond keeps the exact ratio.
    EXPECT_NEAR(d.GetDisplayRate(), c.displayRate, 1e-9);
    EXPECT_NEAR(d.GetLinesPerSecond(), c.linesPerFrame * d.GetFramesPerSecond(), 1e-6);
    // The flag and the video rate follow bit 12 alone. Rate code 10 in 0x430A is 59.94 Hz with
    // that bit clear, so its flag is 0 and its video rate 148.5.
    const bool fractional = (c.word & 0x1000) != 0;
    EXPECT_EQ(d.GetFracFlag(), fractional ? 1 : 0);
    EXPECT_DOUBLE_EQ(d.GetVideoRate(), fractional ? 148.35 : 148.5);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Words, SdiDecodeTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SdiDecode, ExactFrameRatesOfTheFractionalFamily)
{
    cWord d(false);
    d.Decode(0x1206);
    EXPECT_DOUBLE_EQ(d.GetFramesPerSecond(), 30000.0 / 1001.0);
    EXPECT_DOUBLE_EQ(d.GetLinesPerSecond(), 1125.0 * 30000.0 / 1001.0);
    // Bit 12 is clear in this word; the rate code 10 by itself gives 60000/1001.
    d.Decode(0x30A);
    EXPECT_DOUBLE_EQ(d.GetFramesPerSecond(), 60000.0 / 1001.0);
}

TEST(SdiDecode, WithoutTheLockBitTheSignalIsUnlockedWhateverTheOtherBits)
{
    cWord d(true);
    // A locked word first, so that the mode and the fraction flag hold real values which the
    // unlocked decodes must reset.
    d.Decode(0x1206);
    ASSERT_TRUE(d.IsLocked());
    // Zero, the low 32 bits all set but bit 9, the 1080i word without its lock bit, and a word
    // with higher bits set too.
    for (uint64_t word : {0x0ull, 0xFFFFFDFFull, 0x1006ull, 0x1F00000000FFFDFFull}) {
        d.Decode(word);
        EXPECT_EQ(d.GetLockState(), cSdiStatusParser::UNLOCKED) << std::hex << word;
        EXPECT_EQ(d.GetStatusString(), "SIGNAL UNLOCKED");
        EXPECT_EQ(d.GetRxMode(), 0) << "the fields start afresh";
        // -1 means not decoded, distinct from the 0 of a locked signal outside the fractional
        // family.
        EXPECT_EQ(d.GetFracFlag(), -1);
        EXPECT_EQ(d.GetPositionMask(), 0u);
    }
}

TEST(SdiDecode, UpperBitsChooseThePositionMaskAndBit20IsKept)
{
    cWord d(false);
    // Bits 32-36 hold a number, not a mask: 5 gives a mask with bit 5 set, and the largest value,
    // 0x1F below, gives bit 31.
    d.Decode(0x0000000500100B09ull);
    EXPECT_EQ(d.GetPositionMask(), 1ull << 5);
    EXPECT_TRUE(d.IsBit20Set());
    d.Decode(0x0000001F00000B09ull);
    EXPECT_EQ(d.GetPositionMask(), 1ull << 31);
    EXPECT_FALSE(d.IsBit20Set());
    // The word has to be set after a decode to be kept, because each decode clears it.
    d.SetSmpte352Word(0x89CA0101);
    d.DecodeStatus();
    EXPECT_EQ(d.GetSmpte352Word(), 0u) << "a decode starts without the ST 352 word";
}

TEST(SdiDecode, PrintWritesTheDecodeOnlyWhenVerboseAndLocked)
{
    cWord d(true);
    d.Decode(0x1206);
    EXPECT_EQ(testsupport::StdoutOf([&] { d.Print(false); }), "");
    EXPECT_EQ(testsupport::StdoutOf([&] { d.Print(true); }),
              "SDI Status Reg value 0x1206.\n"
              "SDI SIGNAL LOCKED\n"
              "It is interlaced signal\n"
              "SDI_RX_MODE_HD\n"
              "Video Bit Rate 148.350000.\n"
              "VID FORMAT::0::FRAME RATE::6::59.940000\n"
              "VID FORMAT:1920 x 1080 (SMPTE 274)\n"
              "LPS ::33716.283716::FPS::29.970030::LPF::1125.000000\n"
              "Status STR: HD/1080i/59.94Hz, is 12G suppported true\n");
    d.Decode(0x10B09);
    const std::string threeG = testsupport::StdoutOf([&] { d.Print(true); });
    // One search string over three lines, so the level must be printed directly between the
    // receiver mode and the bit rate.
    EXPECT_NE(threeG.find("SDI_RX_MODE_3G\nSIGNAL_3G_LEVEL_B\nVideo Bit Rate 148.500000.\n"), std::string::npos)
        << threeG;
    d.Decode(0);
    EXPECT_EQ(testsupport::StdoutOf([&] { d.Print(true); }), "") << "unlocked: Debug log lines only";
}

} // namespace
