/*
 * Decodes one stored SDI status word into lock, receiver mode, format, rate and scan, then joins
 * them into the short status text. The word is stored first; DecodeStatus clears the old result,
 * fills the fields and builds the text, and Print shows what the last decode left. Two tables turn
 * the word's format and rate codes into numbers, and a code missing there keeps the cleared
 * defaults.
 */
#include "cardservice/SdiStatusParser.h"

#include <cstdio>

namespace cardd {

namespace {

constexpr uint32_t kBit(int n) { return 1u << n; }

// The lines are those of the whole frame with blanking, hence 1125 for a 1080 picture.
struct Format_t {
    int code;
    double lines;
    uint32_t width;
    uint32_t height;
};
// Bits 4..7 of the word.
constexpr Format_t kFormats[] = {
    {0, 1125, 1920, 1080}, {1, 750, 1280, 720}, {2, 1125, 2048, 1080},
    {3, 1125, 1920, 1080}, {8, 525, 720, 486},  {9, 625, 720, 576},
};

// The exact quotient serves the arithmetic, the two-decimal value the text: 30000/1001 against
// 29.97.
struct Rate_t {
    int code;
    double fps;
    double display;
    uint32_t x1000;
};
// Bits 0..3 of the word.
const Rate_t kRates[] = {
    {2, 24000.0 / 1001.0, 23.98, 23976}, {3, 24.0, 24.0, 24000},        {4, 48000.0 / 1001.0, 47.95, 47950},
    {5, 25.0, 25.0, 25000},              {6, 30000.0 / 1001.0, 29.97, 29970}, {7, 30.0, 30.0, 30000},
    {8, 48.0, 48.0, 48000},              {9, 50.0, 50.0, 50000},        {10, 60000.0 / 1001.0, 59.94, 59940},
    {11, 60.0, 60.0, 60000},
};

const char* FormatLine(int format)
{
    switch (format) {
    case 0: return "VID FORMAT:1920 x 1080 (SMPTE 274)";
    case 1: return "VID FORMAT:1280 x 720";
    case 2: return "VID FORMAT:2048 x 1080";
    case 3: return "VID FORMAT:1920 x 1080 (SMPTE 295)";
    case 8: return "VID FORMAT: NTSC 720x486 ";
    case 9: return "VID FORMAT: PAL 720x576 ";
    default: return "VID FORMAT: Unknown VID Format";
    }
}

} // namespace

cSdiStatusParser::cSdiStatusParser(bool supports12G) : mb12G(supports12G)
{
    mpLogger = Logger::GetInstance();
}

// Leaves the status word, lock state and text alone. The ST 352 word is cleared too, so it must be
// set after a decode, not before.
void cSdiStatusParser::Reset()
{
    mbBit20 = false;
    mbInterlaced = false;
    miScan = SCAN_UNKNOWN;
    miRxMode = RX_UNKNOWN;
    mi3GLevel = LEVEL_NONE;
    miFormat = 0;
    miRate = kRateUnknown;
    mdLinesPerSecond = 1.0;
    mdFramesPerSecond = 1.0;
    mdLinesPerFrame = 1.0;
    mdDisplayRate = 1.0;
    mdVideoRate = 1.0;
    mllPositionMask = 0;
    miFrac = -1;
    mlWidth = 0;
    mlHeight = 0;
    mlRateX1000 = 0;
    mllSt352 = 0;
}

void cSdiStatusParser::DecodeMode(uint32_t w)
{
    // Bits 15 and 14 win over bits 10..11, but count only with 12G support: 0x8000 gives 12G
    // there, else bits 10..11 are 0 and it reads as HD.
    if (mb12G && (w & kBit(15)) != 0) {
        miRxMode = RX_12G;
        return;
    }
    if (mb12G && (w & kBit(14)) != 0) {
        miRxMode = RX_6G;
        return;
    }
    switch ((w >> 10) & 3u) {
    case 0: miRxMode = RX_HD; break;
    case 1: miRxMode = RX_SD; break;
    case 2:
        miRxMode = RX_3G;
        mi3GLevel = (w & kBit(16)) != 0 ? LEVEL_B : LEVEL_A;
        break;
    default: break; // stays unknown
    }
}

void cSdiStatusParser::DecodeFormat(uint32_t w)
{
    const int bits = static_cast<int>((w >> 4) & 0xFu);
    for (const Format_t& f : kFormats) {
        // An unlisted code, such as 4, leaves size 0 and 1.0 lines per frame from Reset.
        if (f.code == bits) {
            miFormat = f.code;
            mdLinesPerFrame = f.lines;
            mlWidth = f.width;
            mlHeight = f.height;
        }
    }
}

void cSdiStatusParser::DecodeRate(uint32_t w)
{
    const int bits = static_cast<int>(w & 0xFu);
    for (const Rate_t& r : kRates) {
        if (r.code == bits) {
            miRate = r.code;
            mdFramesPerSecond = r.fps;
            mdDisplayRate = r.display;
            mlRateX1000 = r.x1000;
        }
    }
    // Needs DecodeFormat to have run: 1125 lines at 30 frames give 33750 lines per second.
    mdLinesPerSecond = mdLinesPerFrame * mdFramesPerSecond;
}

void cSdiStatusParser::DecodeStatus()
{
    Reset();
    const uint32_t w = static_cast<uint32_t>(mllStatus);
    // Without lock the remaining bits are not decoded, and their fields stay at the Reset
    // defaults.
    if ((w & kBit(9)) == 0) {
        miLock = UNLOCKED;
        msStatus = "SIGNAL UNLOCKED";
        return;
    }
    miLock = LOCKED;
    if ((w & kBit(8)) != 0) {
        miScan = SCAN_PROGRESSIVE;
    } else {
        miScan = SCAN_INTERLACED;
        mbInterlaced = true;
    }
    mbBit20 = (w & kBit(20)) != 0;
    DecodeMode(w);
    DecodeFormat(w);
    DecodeRate(w);
    // An interlaced signal shows its field rate, while frame rate and rate code stay. This must
    // precede BuildText: 0x206 then reads "HD/1080i/59.94Hz", from 29.97 doubled.
    if (mbInterlaced)
        mdDisplayRate *= 2.0;
    const bool frac = (w & kBit(12)) != 0;
    miFrac = frac ? 1 : 0;
    mdVideoRate = frac ? 148.35 : 148.5;
    // Taken from the 64-bit word, since w has lost bits 32 and up. Masking to 0..31 keeps the
    // shift in range; position 5 gives 0x20.
    mllPositionMask = 1ull << ((mllStatus >> 32) & 0x1Fu);
    BuildText();
}

const char* cSdiStatusParser::RxModeText(int mode, int format)
{
    // Tested before the mode, so 2048 x 1080 reads "2K" whatever the receiver mode.
    if (format == 2)
        return "2K";
    switch (mode) {
    case RX_SD: return "SD";
    case RX_HD: return "HD";
    case RX_3G: return "3G";
    case RX_6G: return "6G";
    case RX_12G_ALT:
    case RX_12G: return "12G";
    default: return "Unknown";
    }
}

const char* cSdiStatusParser::FormatText(int format)
{
    switch (format) {
    case 0:
    case 2: return "1080";
    case 1: return "720";
    case 3: return "1080p";
    case 8: return "NTSC";
    case 9: return "PAL";
    default: return "Unknown";
    }
}

const char* cSdiStatusParser::ScanText(int format, int scan)
{
    // NTSC and PAL carry no scan letter, even when the scan is known.
    if (format == 8 || format == 9)
        return "";
    return scan == SCAN_INTERLACED ? "i" : scan == SCAN_PROGRESSIVE ? "p" : "";
}

std::string cSdiStatusParser::RateText(double displayRate)
{
    char text[8]; // at most 7 characters of the rate
    std::snprintf(text, sizeof text, "%.2f", displayRate);
    return std::string(text) + "Hz";
}

void cSdiStatusParser::BuildText()
{
    // These modes show 2160 in place of the format's own height; the scan letter still depends on
    // the format code.
    const bool uhd = miRxMode == RX_6G || miRxMode == RX_12G_ALT || miRxMode == RX_12G;
    msStatus = std::string(RxModeText(miRxMode, miFormat)) + "/" + (uhd ? "2160" : FormatText(miFormat)) +
               ScanText(miFormat, miScan) + "/" + RateText(mdDisplayRate);
}

void cSdiStatusParser::PrintLocked()
{
    std::printf("SDI Status Reg value 0x%x.\n", static_cast<unsigned>(mllStatus));
    std::printf("SDI SIGNAL LOCKED\n");
    std::printf("%s\n", miScan == SCAN_PROGRESSIVE ? "It is progressive signal" : "It is interlaced signal");
    // 6G, 12G and unknown modes print no mode line; the status text below still names them.
    if (miRxMode == RX_SD) {
        std::printf("SDI_RX_MODE_SD\n");
    } else if (miRxMode == RX_HD) {
        std::printf("SDI_RX_MODE_HD\n");
        std::printf("Video Bit Rate %f.\n", mdVideoRate);
    } else if (miRxMode == RX_3G) {
        std::printf("SDI_RX_MODE_3G\n");
        std::printf("%s\n", mi3GLevel == LEVEL_B ? "SIGNAL_3G_LEVEL_B" : "SIGNAL_3G_LEVEL_A");
        std::printf("Video Bit Rate %f.\n", mdVideoRate);
    }
    // This rate is already doubled for interlaced signals; the FPS two lines down is not.
    std::printf("VID FORMAT::%d::FRAME RATE::%d::%f\n", miFormat, miRate, mdDisplayRate);
    std::printf("%s\n", FormatLine(miFormat));
    std::printf("LPS ::%f::FPS::%f::LPF::%f\n", mdLinesPerSecond, mdFramesPerSecond, mdLinesPerFrame);
    std::printf("Status STR: %s, is 12G suppported %s\n", msStatus.c_str(), mb12G ? "true" : "false");
    std::fflush(stdout);
}

void cSdiStatusParser::Print(bool verbose)
{
    if (!verbose)
        return;
    if (IsLocked()) {
        PrintLocked();
        return;
    }
    SITE_DEBUG("SDI Status Reg value 0x%x.", static_cast<unsigned>(mllStatus));
    SITE_DEBUG("SDI SIGNAL UNLOCKED");
}

} // namespace cardd
