/*
 * Checks how a receiver's 32-bit status word and an SMPTE ST 352 payload word become mode, format,
 * rates and display text. A table of real video formats gives the payload bytes; the matching
 * receiver word is built from them, both are decoded, and the results are compared with figures
 * from the standards. Further tests use hand-written words for unlocked input, undefined codes,
 * the text helpers and logging. The status word must be decoded before the payload, because a 12G
 * payload can replace the rate that the word gave.
 */
#include "SdiStatusParser.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace mainboard;
using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

// Stands in for a program's status class: the word comes from the test.
class cTestSdiStatus : public cSdiStatusParser
{
public:
    // Returns the word already stored, so nothing but the test decides its value.
    uint32_t Encode() override { return muStatusWord; }

    // Runs both decoding steps in the order they depend on: the payload step works on the mode and
    // rate left by the status step, and may rewrite the rate bits of muStatusWord. Swapping them
    // would let the status word undo the payload's rate.
    void Decode(uint32_t word, uint32_t payload)
    {
        muStatusWord = word;
        DecodeStatus();
        muSmpte352Payload = payload;
        DecodeSmpte352Status();
    }
};

// SMPTE ST 352 payload identifier, byte 1: version 1 (bit 7) and the
// interface / line structure.
constexpr uint8_t kSd270 = 0x81;         // 483/576-line, 270 Mb/s (ST 259)
constexpr uint8_t kHd720 = 0x84;         // 720-line, 1.5 Gb/s (ST 292-1)
constexpr uint8_t kHd1080 = 0x85;        // 1080-line, 1.5 Gb/s (ST 292-1)
constexpr uint8_t k3gA720 = 0x88;        // 720-line, 3 Gb/s level A (ST 425-1)
constexpr uint8_t k3gA1080 = 0x89;       // 1080-line, 3 Gb/s level A (ST 425-1)
constexpr uint8_t k3gB1080 = 0x8A;       // 1080-line, 3 Gb/s level B dual link (ST 425-1)
constexpr uint8_t k6g2160 = 0xC0;        // 2160-line, 6 Gb/s single link (ST 2081-10)
constexpr uint8_t k12g2160 = 0xCE;       // 2160-line, 12 Gb/s single link (ST 2082-10)

// Byte 2: bit 7 transport progressive, bit 6 picture progressive, bits 0-3
// picture rate: 2 = 24/1.001, 3 = 24, 4 = 48/1.001, 5 = 25, 6 = 30/1.001,
// 7 = 30, 8 = 48, 9 = 50, 10 = 60/1.001, 11 = 60.
// Byte 3: bit 6 set for 2048 rather than 1920 active samples per line
// (1080-line structures), bits 0-3 sampling: 0 = 4:2:2 Y'C'bC'r,
// 1 = 4:4:4 Y'C'bC'r, 2 = 4:4:4 G'B'R'. Byte 4: bits 0-1 bit depth:
// 1 = 10 bits, 2 = 12 bits.
constexpr uint8_t kYCbCr422 = 0x0;
constexpr uint8_t kYCbCr444 = 0x1;
constexpr uint8_t kGBR444 = 0x2;
constexpr uint8_t kWidth2048 = 0x40;
constexpr uint8_t k10Bit = 0x1;
constexpr uint8_t k12Bit = 0x2;

// Marks a double column to be skipped. It is compared exactly, which works because the rows store
// this same constant.
constexpr double kNotChecked = 0.0;

// One video format seen from both sides: what the source sends, and what the decoder must report.
// Rows are initialised by position, so a new field has to go into each row at the same place.
struct Source
{
    const char* name;
    uint8_t byte[4]; // ST 352 bytes 1..4 as the source sends them
    // Given separately because it can't be derived from the rate: Sd525i5994 runs at 30000/1001
    // frames per second and still has false here.
    bool fractionalClock; // 148.5/1.001 MHz family, as the receiver detects it
    // Expected, from the standards that define the format.
    const char* text;
    SdiRxMode_e mode;
    // Levels A and B share the same mode bits in the status word, so only bit 16 separates 1 from
    // 2.
    int level3g;          // 1 level A, 2 level B, 0 no 3G
    int width;            // active samples per line, 0 = not checked
    int activeLines;
    double totalLines;    // 0 = not checked
    double frameRate;     // frames per second
    double lineRate;      // lines per second, 0 = not checked
    // Stays -1 outside 12G, even for a fractional rate such as 6G at 29.97, because only a 12G
    // payload sets it.
    int payloadKind;      // -1 none, 0 integer, 1 fractional (12G payload only)
};

// Line rates: ST 274 (1125 total lines), ST 296 (750), ST 125 / BT.601
// (525 lines at 30/1.001, 625 at 25).
const Source kSources[] = {
    {"Hd1080i5994", {kHd1080, 0x06, kYCbCr422, k10Bit}, true, "HD/1080i/59.94Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 30000.0 / 1001.0, 33716.2837, -1},
    {"Hd1080i50", {kHd1080, 0x05, kYCbCr422, k10Bit}, false, "HD/1080i/50.00Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 25.0, 28125.0, -1},
    {"Hd1080PsF2398", {kHd1080, 0x42, kYCbCr422, k10Bit}, true, "HD/1080p/23.98Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 24000.0 / 1001.0, 26973.0270, -1},
    {"Hd1080p24", {kHd1080, 0xC3, kYCbCr422, k10Bit}, false, "HD/1080p/24.00Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 24.0, 27000.0, -1},
    {"Hd1080p25", {kHd1080, 0xC5, kYCbCr422, k10Bit}, false, "HD/1080p/25.00Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 25.0, 28125.0, -1},
    {"Hd1080p2997", {kHd1080, 0xC6, kYCbCr422, k10Bit}, true, "HD/1080p/29.97Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 30000.0 / 1001.0, 33716.2837, -1},
    {"Hd1080p30", {kHd1080, 0xC7, kYCbCr422, k10Bit}, false, "HD/1080p/30.00Hz", SDI_RX_MODE_HD, 0,
     1920, 1080, 1125, 30.0, 33750.0, -1},
    {"Hd720p5994", {kHd720, 0xCA, kYCbCr422, k10Bit}, true, "HD/720p/59.94Hz", SDI_RX_MODE_HD, 0,
     1280, 720, 750, 60000.0 / 1001.0, 44955.0450, -1},
    {"Hd720p50", {kHd720, 0xC9, kYCbCr422, k10Bit}, false, "HD/720p/50.00Hz", SDI_RX_MODE_HD, 0, 1280,
     720, 750, 50.0, 37500.0, -1},
    {"Hd720p60", {kHd720, 0xCB, kYCbCr422, k10Bit}, false, "HD/720p/60.00Hz", SDI_RX_MODE_HD, 0, 1280,
     720, 750, 60.0, 45000.0, -1},
    {"LevelA1080p50", {k3gA1080, 0xC9, kYCbCr422, k10Bit}, false, "3G/1080p/50.00Hz", SDI_RX_MODE_3G,
     1, 1920, 1080, 1125, 50.0, 56250.0, -1},
    {"LevelA1080p5994", {k3gA1080, 0xCA, kYCbCr422, k10Bit}, true, "3G/1080p/59.94Hz",
     SDI_RX_MODE_3G, 1, 1920, 1080, 1125, 60000.0 / 1001.0, 67432.5674, -1},
    {"LevelA720p50Rgb", {k3gA720, 0xC9, kGBR444, k10Bit}, false, "3G/720p/50.00Hz", SDI_RX_MODE_3G,
     1, 1280, 720, 750, 50.0, 37500.0, -1},
    {"LevelA2048p24", {k3gA1080, 0xC3, kWidth2048 | kYCbCr444, k12Bit}, false, "2K/1080p/24.00Hz",
     SDI_RX_MODE_3G, 1, 2048, 1080, 1125, 24.0, 27000.0, -1},
    {"LevelA1080p4795", {k3gA1080, 0xC4, kYCbCr422, k10Bit}, true, "3G/1080p/47.95Hz", SDI_RX_MODE_3G,
     1, 1920, 1080, 1125, 48000.0 / 1001.0, 53946.0539, -1},
    {"LevelA2048p48", {k3gA1080, 0xC8, kWidth2048 | kYCbCr422, k10Bit}, false, "2K/1080p/48.00Hz",
     SDI_RX_MODE_3G, 1, 2048, 1080, 1125, 48.0, 54000.0, -1},
    {"LevelB1080p60", {k3gB1080, 0x4B, kYCbCr422, k10Bit}, false, "3G/1080p/60.00Hz", SDI_RX_MODE_3G,
     2, 1920, 1080, 1125, 60.0, 67500.0, -1},
    {"LevelB1080i50Rgb12", {k3gB1080, 0x05, kGBR444, k12Bit}, false, "3G/1080i/50.00Hz",
     SDI_RX_MODE_3G, 2, 1920, 1080, 1125, 25.0, 28125.0, -1},
    {"LevelB1080i5994", {k3gB1080, 0x06, kYCbCr444, k10Bit}, true, "3G/1080i/59.94Hz",
     SDI_RX_MODE_3G, 2, 1920, 1080, 1125, 30000.0 / 1001.0, 33716.2837, -1},
    {"SixG2160p25", {k6g2160, 0xC5, kYCbCr422, k10Bit}, false, "6G/2160p/25.00Hz", SDI_RX_MODE_6G, 0,
     0, 0, kNotChecked, 25.0, kNotChecked, -1},
    {"SixG2160p2997", {k6g2160, 0xC6, kYCbCr422, k10Bit}, true, "6G/2160p/29.97Hz", SDI_RX_MODE_6G, 0,
     0, 0, kNotChecked, 30000.0 / 1001.0, kNotChecked, -1},
    {"TwelveG2160p50", {k12g2160, 0xC9, kYCbCr422, k10Bit}, false, "12G/2160p/50.00Hz",
     SDI_RX_MODE_12G, 0, 0, 0, kNotChecked, 50.0, kNotChecked, 0},
    {"TwelveG2160p5994", {k12g2160, 0xCA, kYCbCr422, k10Bit}, true, "12G/2160p/59.94Hz",
     SDI_RX_MODE_12G, 0, 0, 0, kNotChecked, 60000.0 / 1001.0, kNotChecked, 1},
    {"TwelveG2160p60", {k12g2160, 0xCB, kYCbCr422, k10Bit}, false, "12G/2160p/60.00Hz",
     SDI_RX_MODE_12G, 0, 0, 0, kNotChecked, 60.0, kNotChecked, 0},
    {"TwelveG2160p2398Rgb12", {k12g2160, 0xC2, kGBR444, k12Bit}, true, "12G/2160p/23.98Hz",
     SDI_RX_MODE_12G, 0, 0, 0, kNotChecked, 24000.0 / 1001.0, kNotChecked, 1},
    {"Sd525i5994", {kSd270, 0x06, kYCbCr422, k10Bit}, false, "SD/NTSC/59.94Hz", SDI_RX_MODE_SD, 0,
     720, 486, 525, 30000.0 / 1001.0, 15734.2657, -1},
    {"Sd625i50", {kSd270, 0x05, kYCbCr422, k10Bit}, false, "SD/PAL/50.00Hz", SDI_RX_MODE_SD, 0, 720,
     576, 625, 25.0, 15625.0, -1},
};

// The receiver's status word for a locked source: mode bits (bit 13 and
// bits 11-10), level B bit 16, format bits 4-7, progressive bit 8, rate
// bits 0-3 (the ST 352 code), fractional clock bit 12.
uint32_t ReceiverWord(const Source& s)
{
    const uint8_t b1 = s.byte[0], b2 = s.byte[1], b3 = s.byte[2];
    // The status word uses the same rate codes as ST 352 byte 2, so the low four bits are copied
    // without a table.
    const uint32_t rate = b2 & 0x0Fu;
    uint32_t mode = 0;      // m = bit 13 * 4 + bits 11-10
    uint32_t format = 0;    // 1920 x 1080
    bool levelB = false;
    switch (b1) {
    // Both SD formats share one byte 1 value, so the rate picks the format: code 5 (25 frames)
    // gives 9 for 625 lines, anything else gives 8 for 525 lines.
    case kSd270: mode = 1; format = rate == 5 ? 9 : 8; break;
    case kHd720: mode = 0; format = 1; break;
    case kHd1080: mode = 0; break;
    case k3gA720: mode = 2; format = 1; break;
    case k3gA1080: mode = 2; break;
    case k3gB1080: mode = 2; levelB = true; break;
    case k6g2160: mode = 4; break;
    case k12g2160: mode = 5; break;
    }
    // Runs after the switch because it replaces the format chosen there. LevelA2048p24 thus gets
    // format 2 and the word 0x0B23.
    if ((b3 & kWidth2048) != 0)
        format = 2;
    // Bit 9 is the lock bit and is set for each source here; without it the decoder would report
    // an unlocked signal and ignore the rest.
    uint32_t word = (1u << 9) | rate | (format << 4);
    // The mode number is split across the word. For 12G, mode 5 puts 5 & 3 = 1 at bit 10 and 5 >>
    // 2 = 1 at bit 13, so TwelveG2160p50 becomes 0x2709.
    word |= ((mode & 3u) << 10) | ((mode >> 2) << 13);
    // Uses the picture bit (6), not the transport bit (7). Hd1080PsF2398 has byte 2 = 0x42, a
    // progressive picture on an interlaced transport, and must read as 1080p.
    if ((b2 & 0x40) != 0)
        word |= 1u << 8;
    if (levelB)
        word |= 1u << 16;
    if (s.fractionalClock)
        word |= 1u << 12;
    return word;
}

// The payload word as the owner stores it: byte 1 in bits 0-7 up to byte 4
// in bits 24-31.
constexpr uint32_t Pack(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    // Byte 4 is widened before its shift because a uint8_t is promoted to a signed int, and a
    // value of 0x80 or more moved up by 24 bits would not fit. The bytes CE C9 00 01 give
    // 0x0100C9CE.
    return b1 | (b2 << 8) | (b3 << 16) | (static_cast<uint32_t>(b4) << 24);
}

uint32_t Payload(const Source& s)
{
    return Pack(s.byte[0], s.byte[1], s.byte[2], s.byte[3]);
}

class Smpte352Sources : public testing::TestWithParam<Source> {};

// Builds both words from one table row and decodes them with a fresh object, so a row's expected
// values don't depend on the rows before it.
TEST_P(Smpte352Sources, DecodesWhatTheStandardsDefine)
{
    const Source& s = GetParam();
    // Taken from the same picture bit that ReceiverWord uses, so the expected picture type and the
    // word can't disagree.
    const bool interlaced = (s.byte[1] & 0x40) == 0;
    cTestSdiStatus status;
    status.Decode(ReceiverWord(s), Payload(s));

    EXPECT_EQ(status.msStatus, s.text);
    EXPECT_EQ(status.miLockState, 1);
    EXPECT_EQ(status.mRxMode, s.mode);
    EXPECT_EQ(status.mi3gLevel, s.level3g);
    EXPECT_EQ(status.mPictureType, interlaced ? PICTURE_TYPE_INTERLACED : PICTURE_TYPE_PROGRESSIVE);
    // The frame rate must be the exact fraction, hence the tiny tolerance; the rounded figures
    // further down get wider ones.
    EXPECT_NEAR(status.mdFrameRate, s.frameRate, 1e-9);
    // Interlaced pictures are shown by their field rate, two per frame.
    const double shown = interlaced ? 2.0 * s.frameRate : s.frameRate;
    // The shown rate has two decimals. For 24000/1001 = 23.976 the text says 23.98, which is 0.004
    // away and just inside the limit.
    EXPECT_NEAR(status.mdDisplayRate, shown, 0.005);
    // The limit is set by 48000/1001 = 47.952, which is stored as 47950 and so lies 0.002 off.
    EXPECT_NEAR(status.miRateThousandths / 1000.0, s.frameRate, 0.0025);
    // 148.5/1.001 is 148.3516, while the decoder holds 148.35, a difference of 0.0016.
    EXPECT_NEAR(status.mdClockRate, s.fractionalClock ? 148.5 / 1.001 : 148.5, 0.002);
    EXPECT_EQ(status.miFractional, s.fractionalClock ? 1 : 0);
    // The 6G and 12G rows leave the line figures at 0, so for them only mode, rates and text are
    // compared.
    if (s.width != 0) {
        EXPECT_EQ(status.miActiveWidth, s.width);
        EXPECT_EQ(status.miActiveLines, s.activeLines);
    }
    if (s.totalLines != kNotChecked) {
        EXPECT_DOUBLE_EQ(status.mdTotalLines, s.totalLines);
    }
    if (s.lineRate != kNotChecked) {
        EXPECT_NEAR(status.mdLineRate, s.lineRate, 0.01);
    }
    // For 12G this depends on the rate code in the payload; the other modes must leave it at -1
    // although they also get a valid payload here.
    EXPECT_EQ(status.miPayloadRateKind, s.payloadKind);
}

INSTANTIATE_TEST_SUITE_P(Table, Smpte352Sources, testing::ValuesIn(kSources),
                         [](const auto& row) { return std::string(row.param.name); });

// A 12G word may carry rate code 0. The rate must then come from payload byte 2, and the payload
// step has to update the text, the rate code and the stored word together. Payload 0xC6, for
// example, turns code 0 into 6 and the text into 29.97Hz.
TEST(Smpte352Payload, TwelveGRateComesFromThePayloadWhenTheWordHasNone)
{
    struct Case
    {
        uint8_t byte2;
        const char* text;
        int code;
        // 1 for the rates divided by 1.001 (codes 2, 4, 6 and 10), 0 for the whole-number rates.
        // Bit 12 of the word is clear throughout, so the payload alone decides this.
        int kind;
    } cases[] = {
        {0xC2, "12G/2160p/23.98Hz", 2, 1}, {0xC3, "12G/2160p/24.00Hz", 3, 0},
        {0xC4, "12G/2160p/47.95Hz", 4, 1}, {0xC5, "12G/2160p/25.00Hz", 5, 0},
        {0xC6, "12G/2160p/29.97Hz", 6, 1}, {0xC7, "12G/2160p/30.00Hz", 7, 0},
        {0xC8, "12G/2160p/48.00Hz", 8, 0}, {0xC9, "12G/2160p/50.00Hz", 9, 0},
        {0xCA, "12G/2160p/59.94Hz", 10, 1}, {0xCB, "12G/2160p/60.00Hz", 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cTestSdiStatus status;
        // Locked, progressive, m = 5, format 0, rate code 0 (not reported).
        status.Decode(0x2700u, Pack(k12g2160, c.byte2, kYCbCr422, k10Bit));
        EXPECT_EQ(status.msStatus, c.text);
        EXPECT_EQ(status.miFrameRateCode, c.code);
        // The payload's rate is written back into bits 0-3 of the word, so code that reads the raw
        // word later sees the same rate as the fields.
        EXPECT_EQ(status.muStatusWord & 0xFu, static_cast<uint32_t>(c.code));
        EXPECT_EQ(status.miPayloadRateKind, c.kind);
    }
}

// A payload counts only if byte 1 is 0xCE and the rate code lies between 2 and 11. Anything else,
// an all-zero payload included, must leave the rate from the status word alone.
TEST(Smpte352Payload, OtherInterfacesAndUndefinedRatesChangeNothing)
{
    const uint32_t payloads[] = {
        Pack(kHd1080, 0xC5, kYCbCr422, k10Bit),   // 1080p25
        Pack(k3gA1080, 0xCA, kYCbCr422, k10Bit),  // 1080p59.94 level A
        Pack(k3gB1080, 0x4B, kYCbCr422, k10Bit),  // 1080p60 level B
        Pack(k6g2160, 0xC5, kYCbCr422, k10Bit),   // 2160p25 at 6G
        Pack(k12g2160, 0xC0, kYCbCr422, k10Bit),  // rate code 0: not defined
        Pack(k12g2160, 0xC1, kYCbCr422, k10Bit),  // rate code 1: reserved
        Pack(k12g2160, 0xCC, kYCbCr422, k10Bit),  // codes above 11: not in the table
        Pack(k12g2160, 0xCF, kYCbCr422, k10Bit),
        0,
    };
    for (uint32_t payload : payloads) {
        SCOPED_TRACE(payload);
        cTestSdiStatus status;
        // Starts from a known rate, code 11, so a wrongly accepted payload such as 1080p25 would
        // show up as a changed text or word.
        status.Decode(0x270Bu, payload); // 12G 2160p60
        EXPECT_EQ(status.msStatus, "12G/2160p/60.00Hz");
        EXPECT_EQ(status.miFrameRateCode, 11);
        EXPECT_EQ(status.muStatusWord, 0x270Bu);
        EXPECT_EQ(status.miPayloadRateKind, -1);
        EXPECT_EQ(status.miPayloadClock, 1280);
    }
}

// Three payloads are decoded in turn on one status word to show that each accepted payload
// replaces the result of the one before.
TEST(Smpte352Payload, ClockValueFollowsTheRateFamilyAndTheMode)
{
    cTestSdiStatus status;
    // The steps are called one by one instead of through Decode, because that would load the
    // status word again before each payload.
    status.muStatusWord = 0x2B0Bu; // m = 6
    status.DecodeStatus();
    // Byte 1 is 0x01 here, not 0xCE, so the rate code 10 in byte 2 is ignored and the text stays
    // at 60.00Hz.
    status.muSmpte352Payload = 0xA01u;
    status.DecodeSmpte352Status();
    EXPECT_EQ(status.miPayloadRateKind, -1);
    // Without an accepted payload the mode decides this value: 1536 for m = 6, against 1280 for m
    // = 5 in the test above.
    EXPECT_EQ(status.miPayloadClock, 1536);
    EXPECT_EQ(status.msStatus, "12G/2160p/60.00Hz");
    // Byte 1 is 0xCE and byte 2 is 0x06, so the rate code becomes 6.
    status.muSmpte352Payload = 0x6CEu;
    status.DecodeSmpte352Status();
    EXPECT_EQ(status.miFrameRateCode, 6);
    EXPECT_EQ(status.muStatusWord & 0xFu, 6u);
    // Not doubled to 59.94, although the picture bit in byte 2 is clear: the status word said
    // progressive, and that still holds.
    EXPECT_DOUBLE_EQ(status.mdDisplayRate, 29.97);
    EXPECT_EQ(status.miPayloadRateKind, 1);
    EXPECT_EQ(status.miPayloadClock, 1536);
    status.muSmpte352Payload = 0xBCEu;
    status.DecodeSmpte352Status();
    EXPECT_DOUBLE_EQ(status.mdDisplayRate, 60.0);
    EXPECT_EQ(status.miPayloadRateKind, 0);
    // With an accepted payload the rate family decides: a whole-number rate gives 1280 even though
    // m is still 6, and the fractional rate above gave 1536.
    EXPECT_EQ(status.miPayloadClock, 1280);
    // The exact rate keeps what the word said.
    EXPECT_DOUBLE_EQ(status.mdFrameRate, 60.0);
}

// An unlocked word resets most results to neutral values but keeps the last rate in thousandths. A
// locked word is decoded first, so that there is something to reset and something to keep.
TEST(SdiStatusWord, UnlockedWord)
{
    cTestSdiStatus status;
    status.Decode(0x0B09u, 0);
    // An assertion that stops the test, because the later check that 50000 is kept means nothing
    // unless it was set here.
    ASSERT_EQ(status.miRateThousandths, 50000);
    status.Decode(0, 0);
    EXPECT_EQ(status.miLockState, 2);
    EXPECT_EQ(status.msStatus, "SIGNAL UNLOCKED");
    EXPECT_EQ(status.mRxMode, SDI_RX_MODE_NONE);
    EXPECT_EQ(status.miFractional, -1);
    EXPECT_EQ(status.miActiveWidth, 0);
    // The neutral value of these five figures is 1.0, not 0, so a reader can't detect a lost
    // signal by testing them for zero.
    for (double value : {status.mdLineRate, status.mdFrameRate, status.mdTotalLines,
                         status.mdDisplayRate, status.mdClockRate})
        EXPECT_EQ(value, 1.0);
    EXPECT_EQ(status.miRateThousandths, 50000); // kept from the locked word
    // Shows that bit 9 alone decides the lock: with each other bit set, the word still counts as
    // unlocked.
    status.Decode(0xFFFFFDFFu, 0);              // everything but the lock bit
    EXPECT_EQ(status.msStatus, "SIGNAL UNLOCKED");
}

// Covers mode numbers and codes that the table of real sources doesn't reach. Modes 3 and 7 are
// unknown, yet the rest of the text is still built, and m = 6 is a second 12G mode with its own
// enumerator but the same text.
TEST(SdiStatusWord, ReceiverModesAndCornerFormats)
{
    struct Case
    {
        uint32_t word;
        const char* text;
        SdiRxMode_e mode;
        // The level is 0 outside 3G even if bit 16 is set, as it is in the last word.
        int level;
    } cases[] = {
        {0x0B09u, "3G/1080p/50.00Hz", SDI_RX_MODE_3G, 1},
        {0x10B09u, "3G/1080p/50.00Hz", SDI_RX_MODE_3G, 2},
        {0x0F09u, "Unknown/1080p/50.00Hz", SDI_RX_MODE_NONE, 0},
        {0x2F09u, "Unknown/1080p/50.00Hz", SDI_RX_MODE_NONE, 0},
        {0x230Bu, "6G/2160p/60.00Hz", SDI_RX_MODE_6G, 0},
        {0x2B0Bu, "12G/2160p/60.00Hz", SDI_RX_MODE_12G_ALT, 0},
        {0x0686u, "SD/NTSC/59.94Hz", SDI_RX_MODE_SD, 0},
        {0x0B23u, "2K/1080p/24.00Hz", SDI_RX_MODE_3G, 1},
        {0x0335u, "HD/1080pp/25.00Hz", SDI_RX_MODE_HD, 0},
        {0x0355u, "HD/1080p/25.00Hz", SDI_RX_MODE_HD, 0},
        {0x0300u, "HD/1080p/1.00Hz", SDI_RX_MODE_HD, 0},
        {0x020Cu, "HD/1080i/2.00Hz", SDI_RX_MODE_HD, 0},
        {0x0F1FFFu & ~0x100u, "Unknown/1080i/2.00Hz", SDI_RX_MODE_NONE, 0},
    };
    // As an example, 0x10B09 has bit 16 for level B, bit 11 for m = 2, bit 9 for lock, bit 8 for
    // progressive and rate code 9. That gives 3G/1080p/50.00Hz at level 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cTestSdiStatus status;
        status.Decode(c.word, 0);
        EXPECT_EQ(status.msStatus, c.text);
        EXPECT_EQ(status.mRxMode, c.mode);
        EXPECT_EQ(status.mi3gLevel, c.level);
    }
}

// Undefined codes fall back to fixed values, which differ from field to field: the sizes and the
// thousandths become 0, while the total lines and the rate become 1.0.
TEST(SdiStatusWord, UnknownFormatAndRate)
{
    cTestSdiStatus status;
    status.Decode(0x0350u, 0); // format 5, rate 0, progressive HD
    EXPECT_EQ(status.miActiveWidth, 0);
    EXPECT_EQ(status.miActiveLines, 0);
    EXPECT_EQ(status.mdTotalLines, 1.0);
    // An undefined rate is reported as code 15, not as the 0 that stood in the word.
    EXPECT_EQ(status.miFrameRateCode, 15);
    EXPECT_EQ(status.miRateThousandths, 0);
    EXPECT_EQ(status.GetFrameRateString(), "1.00Hz");
    EXPECT_STREQ(status.GetFrameFormatString(), "1080");
    status.Decode(0x120Cu, 0); // interlaced, rate 12, bit 12
    // The fallback rate of 1.0 is doubled like any other interlaced rate.
    EXPECT_EQ(status.mdDisplayRate, 2.0);
    EXPECT_EQ(status.miFractional, 1);
    EXPECT_DOUBLE_EQ(status.mdClockRate, 148.35);
    EXPECT_EQ(status.mu8Bit20, 0);
    // Bit 20 is passed on in its own field. Bit 12 is clear here, so the clock counts as whole
    // although rate code 6 is a fractional rate: the flag follows the bit, not the code.
    status.Decode(0x100306u, 0);
    EXPECT_EQ(status.mu8Bit20, 1);
    EXPECT_EQ(status.miFractional, 0);
    EXPECT_DOUBLE_EQ(status.mdClockRate, 148.5);
}

TEST(SdiStatusWord, RateInThousandthsOf48Over1001IsTruncated)
{
    cTestSdiStatus status;
    // Bit 12 is clear, and still the rate is 47.95, because the division by 1.001 is already part
    // of rate code 4.
    status.Decode(0x0B04u, 0); // 3G, progressive, rate code 4
    EXPECT_EQ(status.miRateThousandths, 47950); // not 47952, as the readers expect
    EXPECT_EQ(status.msStatus, "3G/1080p/47.95Hz");
}

// The text helpers work from the current fields, so the fields are set directly and no word is
// decoded.
TEST(SdiStatusWord, TextHelpers)
{
    cTestSdiStatus status;
    const char* modes[] = {"Unknown", "SD", "HD", "3G", "6G", "12G", "12G", "Unknown"};
    for (int mode = 0; mode < 8; ++mode) {
        status.mRxMode = static_cast<SdiRxMode_e>(mode);
        EXPECT_STREQ(status.GetRxModeString(), modes[mode]);
    }
    // The field value 5 reads "Unknown", whereas a status word with 5 in its format bits gave
    // "1080" above. The two numberings must not be mixed.
    status.mFrameFormat = static_cast<SdiFrameFormats_e>(5);
    EXPECT_STREQ(status.GetFrameFormatString(), "Unknown");
    status.mFrameFormat = SDI_FORMAT_PAL;
    // PAL already implies the picture type, so no letter follows it, and the SD texts read SD/PAL
    // and not SD/PALi. The same interlaced type does give "i" for the 720-line format below.
    status.mPictureType = PICTURE_TYPE_INTERLACED;
    EXPECT_STREQ(status.GetPictureTypeString(), "");
    status.mFrameFormat = SDI_FORMAT_1280X720;
    EXPECT_STREQ(status.GetPictureTypeString(), "i");
    status.mPictureType = PICTURE_TYPE_NONE;
    EXPECT_STREQ(status.GetPictureTypeString(), "");
    EXPECT_EQ(status.GetTxxMode(), 0);
    status.mdDisplayRate = 123456.789;
    // The cut is made by length and doesn't round: 123456.789 keeps its first seven characters,
    // "123456.", before the unit is added.
    EXPECT_EQ(status.GetFrameRateString(), "123456.Hz"); // at most 7 characters of the figure
}

// Print is filtered twice, by the lock state and by a log level that belongs to the class.
// LogCapture opens the Logger itself up to Debug, so a missing record is due to one of these two.
TEST(SdiStatusWord, PrintWritesDebugRecordsOnlyForAnUnlockedInput)
{
    // The logger pointer is static and shared by all status objects, so it has to be set before
    // the first Print.
    cSdiStatusParser::mpLogger = Logger::GetInstance();
    cTestSdiStatus status;
    status.Decode(0x0206u, 0);
    {
        LogCapture log;
        status.Print(true);
        EXPECT_EQ(log.Take().find("SDI"), std::string::npos);
    }
    // 0x0106 is the earlier word without bit 9, so only the lock state has changed.
    status.Decode(0x0106u, 0);
    {
        LogCapture log;
        status.Print(true); // class level Info: nothing
        status.Print(false);
        EXPECT_EQ(log.Take().find("SDI"), std::string::npos);
    }
    // Applies to the whole class, so the object decoded above is affected without decoding it
    // again.
    cSdiStatusParser::SetLogLevel(MsgLevel_Debug);
    {
        LogCapture log;
        status.Print(true);
        // Kept in a variable because Take ends the capture and can be called only once.
        const std::string out = log.Take();
        // Counts by source file name, so a further record of any wording from the parser would
        // fail the test.
        EXPECT_EQ(CountOf(out, "SdiStatusParser.cpp|"), 2u) << out;
        EXPECT_EQ(CountOf(out, "\"SDI Status Reg value 0x106.\""), 1u) << out;
        EXPECT_EQ(CountOf(out, "\"SDI SIGNAL UNLOCKED\""), 1u) << out;
    }
    // The level would otherwise stay at Debug for later tests in this process, since it is not
    // tied to the object.
    cSdiStatusParser::SetLogLevel(MsgLevel_Info);
}

} // namespace
