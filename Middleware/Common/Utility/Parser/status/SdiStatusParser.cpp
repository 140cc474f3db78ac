/*
 * Unpacks a 32-bit receiver status word into lock, scan, mode, format and rate members and
 * composes a short text from them. DecodeStatus resets the members and stops there when the lock
 * bit is clear; otherwise its helpers fill them from lookup tables before the derived rates and
 * the text are made. DecodeSmpte352Status is a second pass that replaces the rate with the one in
 * the payload. All steps work on the same unlocked members, so their order matters.
 */
#include "SdiStatusParser.h"

#include "LogSite.h"

#include <cstdio>

namespace mainboard {

Logger* cSdiStatusParser::mpLogger = nullptr;
LogLevel_e cSdiStatusParser::mLogLevel = MsgLevel_Info;

namespace {

constexpr uint32_t kRateMask = 0xFu;
constexpr uint32_t kProgressiveBit = 1u << 8;
constexpr uint32_t kLockedBit = 1u << 9;
constexpr uint32_t kFractionalClockBit = 1u << 12;
constexpr uint32_t kLevelBBit = 1u << 16;
constexpr uint32_t kBit20 = 1u << 20;
constexpr int32_t kUnknownRateCode = 15;
constexpr uint32_t kSt352Uhd12gSingleLink = 0xCE; // ST 352 byte 1, ST 2082-10
constexpr int32_t kIntegerRateClock = 1280;
constexpr int32_t kFractionalRateClock = 1536;

struct FormatEntry
{
    SdiFrameFormats_e format;
    int32_t width;
    int32_t lines;
    // Counts the whole frame including blanking, hence 1125 for 1080 active lines; the line rate
    // is computed from it.
    double totalLines;
    const char* text;
};

constexpr FormatEntry kFormats[] = {
    {SDI_FORMAT_1920X1080_274, 1920, 1080, 1125.0, "1080"},
    {SDI_FORMAT_1280X720, 1280, 720, 750.0, "720"},
    {SDI_FORMAT_2048X1080, 2048, 1080, 1125.0, "1080"},
    {SDI_FORMAT_1920X1080_295, 1920, 1080, 1125.0, "1080p"},
    {SDI_FORMAT_NTSC, 720, 486, 525.0, "NTSC"},
    {SDI_FORMAT_PAL, 720, 576, 625.0, "PAL"},
};

// Picture-rate codes of SMPTE ST 352 byte 2, bits 0-3.
struct RateEntry
{
    int32_t code;
    double frameRate;
    double displayRate;
    // Equals displayRate times 1000 except for code 2, which has 23976 beside 23.98.
    int32_t thousandths;
    bool fractional;
};

constexpr RateEntry kRates[] = {
    {2, 24000.0 / 1001.0, 23.98, 23976, true},
    {3, 24.0, 24.0, 24000, false},
    {4, 48000.0 / 1001.0, 47.95, 47950, true},
    {5, 25.0, 25.0, 25000, false},
    {6, 30000.0 / 1001.0, 29.97, 29970, true},
    {7, 30.0, 30.0, 30000, false},
    {8, 48.0, 48.0, 48000, false},
    {9, 50.0, 50.0, 50000, false},
    {10, 60000.0 / 1001.0, 59.94, 59940, true},
    {11, 60.0, 60.0, 60000, false},
};

const FormatEntry* FindFormat(int32_t code)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.format == code)
            return &entry;
    return nullptr;
}

const RateEntry* FindRate(int32_t code)
{
    for (const RateEntry& entry : kRates)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Receive mode by m = bit 13 * 4 + bits 11-10.
constexpr SdiRxMode_e kRxModes[8] = {
    SDI_RX_MODE_HD, SDI_RX_MODE_SD,  SDI_RX_MODE_3G,      SDI_RX_MODE_NONE,
    SDI_RX_MODE_6G, SDI_RX_MODE_12G, SDI_RX_MODE_12G_ALT, SDI_RX_MODE_NONE,
};

bool IsUhdMode(SdiRxMode_e mode)
{
    return mode == SDI_RX_MODE_6G || mode == SDI_RX_MODE_12G || mode == SDI_RX_MODE_12G_ALT;
}

} // namespace

// Clears the payload too, so the owner has to store muSmpte352Payload after DecodeStatus and
// before DecodeSmpte352Status. The status word must survive, as it is decoded right after this
// call.
void cSdiStatusParser::ResetDecoded()
{
    miLockState = 0;
    mu8Spare0 = mu8Bit20 = mu8Spare1 = mu8Spare2 = mu8Interlaced = 0;
    mPictureType = PICTURE_TYPE_NONE;
    mRxMode = SDI_RX_MODE_NONE;
    mi3gLevel = 0;
    mFrameFormat = SDI_FORMAT_1920X1080_274;
    miFrameRateCode = 0;
    mdLineRate = mdFrameRate = mdTotalLines = mdDisplayRate = mdClockRate = 1.0;
    miSpare0 = miSpare1 = 0;
    miFractional = -1;
    miActiveWidth = miActiveLines = 0;
    muSmpte352Payload = 0;
    miPayloadRateKind = -1;
    miPayloadClock = 0;
}

void cSdiStatusParser::DecodeRxMode()
{
    // With bits 13 and 10 set, m = 1 * 4 + 1 = 5, which selects SDI_RX_MODE_12G. The masks limit m
    // to 7, the last index of kRxModes.
    const uint32_t m = ((muStatusWord >> 13) & 1u) * 4u + ((muStatusWord >> 10) & 3u);
    mRxMode = kRxModes[m];
    if (mRxMode == SDI_RX_MODE_3G)
        mi3gLevel = (muStatusWord & kLevelBBit) != 0 ? 2 : 1;
}

void cSdiStatusParser::DecodeFrameFormat()
{
    const FormatEntry* format = FindFormat(static_cast<int32_t>((muStatusWord >> 4) & 0xFu));
    // A code without an entry, such as 5, leaves the values from ResetDecoded, with width and
    // active lines at 0.
    if (format == nullptr)
        return;
    mFrameFormat = format->format;
    miActiveWidth = format->width;
    miActiveLines = format->lines;
    mdTotalLines = format->totalLines;
}

void cSdiStatusParser::DecodeFrameRate()
{
    const RateEntry* rate = FindRate(static_cast<int32_t>(muStatusWord & kRateMask));
    if (rate == nullptr) {
        miFrameRateCode = kUnknownRateCode;
        // Has to be cleared here because ResetDecoded does not touch it; otherwise the rate of an
        // earlier signal would remain. The two floating-point rates are already back at 1.0.
        miRateThousandths = 0;
        return;
    }
    miFrameRateCode = rate->code;
    mdFrameRate = rate->frameRate;
    mdDisplayRate = rate->displayRate;
    miRateThousandths = rate->thousandths;
}

void cSdiStatusParser::DecodeStatus()
{
    ResetDecoded();
    // Without lock the remaining bits are not decoded, so the other members show their reset
    // values rather than those of the last signal.
    if ((muStatusWord & kLockedBit) == 0) {
        miLockState = 2;
        msStatus = "SIGNAL UNLOCKED";
        return;
    }
    miLockState = 1;
    if ((muStatusWord & kProgressiveBit) != 0) {
        mPictureType = PICTURE_TYPE_PROGRESSIVE;
    } else {
        mPictureType = PICTURE_TYPE_INTERLACED;
        mu8Interlaced = 1;
    }
    mu8Bit20 = (muStatusWord & kBit20) != 0 ? 1 : 0;
    DecodeRxMode();
    DecodeFrameFormat();
    DecodeFrameRate();
    // Needs both the format and the rate decoded: 1125 lines at 25 frames give 28125 lines per
    // second.
    mdLineRate = mdTotalLines * mdFrameRate;
    // An interlaced frame is two fields, and the text shows the field rate: 29.97 becomes 59.94.
    // This must come before SetSdiStatusString, which prints the value.
    if (mu8Interlaced != 0)
        mdDisplayRate *= 2.0;
    const bool fractional = (muStatusWord & kFractionalClockBit) != 0;
    miFractional = fractional ? 1 : 0;
    mdClockRate = fractional ? 148.35 : 148.5;
    SetSdiStatusString();
}

void cSdiStatusParser::DecodeSmpte352Status()
{
    const int32_t defaultClock =
        mRxMode == SDI_RX_MODE_12G_ALT ? kFractionalRateClock : kIntegerRateClock;
    int32_t kind = -1;
    int32_t clock = defaultClock;
    // Any other payload, including the 0 left by the reset, keeps the rate and text from the
    // status word and records kind -1 with the default clock.
    if ((muSmpte352Payload & 0xFFu) != kSt352Uhd12gSingleLink) {
        miPayloadRateKind = kind;
        miPayloadClock = clock;
        return;
    }
    // The rate code is in the low four bits of byte 2: payload 0x0ACE gives code 10, so 59.94 Hz,
    // kind 1 and clock 1536.
    const RateEntry* rate = FindRate(static_cast<int32_t>((muSmpte352Payload >> 8) & 0xFu));
    if (rate != nullptr) {
        miFrameRateCode = rate->code;
        // Only the four rate bits are replaced, so the word agrees with miFrameRateCode and keeps
        // its other fields.
        muStatusWord = (muStatusWord & ~kRateMask) | static_cast<uint32_t>(rate->code);
        mdDisplayRate = rate->displayRate;
        kind = rate->fractional ? 1 : 0;
        clock = rate->fractional ? kFractionalRateClock : kIntegerRateClock;
    }
    SetSdiStatusString();
    miPayloadRateKind = kind;
    miPayloadClock = clock;
}

void cSdiStatusParser::Print(bool enable) const
{
    // State 0, before the first decode, is reported like an unlocked input.
    if (!enable || miLockState == 1)
        return;
    SITE_DEBUG("SDI Status Reg value 0x%x.", muStatusWord);
    SITE_DEBUG("SDI SIGNAL UNLOCKED");
}

const char* cSdiStatusParser::GetRxModeString() const
{
    switch (mRxMode) {
    case SDI_RX_MODE_SD: return "SD";
    case SDI_RX_MODE_HD: return "HD";
    case SDI_RX_MODE_3G: return "3G";
    case SDI_RX_MODE_6G: return "6G";
    case SDI_RX_MODE_12G:
    case SDI_RX_MODE_12G_ALT: return "12G";
    default: return "Unknown";
    }
}

const char* cSdiStatusParser::GetFrameFormatString() const
{
    const FormatEntry* format = FindFormat(mFrameFormat);
    return format != nullptr ? format->text : "Unknown";
}

const char* cSdiStatusParser::GetPictureTypeString() const
{
    // These names already stand for an interlaced standard, so no scan letter follows:
    // "SD/NTSC/59.94Hz".
    if (mFrameFormat == SDI_FORMAT_NTSC || mFrameFormat == SDI_FORMAT_PAL)
        return "";
    switch (mPictureType) {
    case PICTURE_TYPE_INTERLACED: return "i";
    case PICTURE_TYPE_PROGRESSIVE: return "p";
    default: return "";
    }
}

std::string cSdiStatusParser::GetFrameRateString() const
{
    // The highest table rate doubled, "120.00", takes seven bytes with its terminator; snprintf
    // would cut a longer text.
    char rate[8];
    snprintf(rate, sizeof(rate), "%.2f", mdDisplayRate);
    return std::string(rate) + "Hz";
}

void cSdiStatusParser::SetSdiStatusString()
{
    if (miLockState != 1) {
        msStatus = "SIGNAL UNLOCKED";
        return;
    }
    // Two labels are replaced independently: the 2048-wide format shows "2K" in place of the mode,
    // and the 6G and 12G modes show "2160" in place of the table's text. A progressive 12G signal
    // of format 0 at rate code 9 gives "12G/2160p/50.00Hz".
    const char* mode = mFrameFormat == SDI_FORMAT_2048X1080 ? "2K" : GetRxModeString();
    const char* picture = IsUhdMode(mRxMode) ? "2160" : GetFrameFormatString();
    msStatus = std::string(mode) + "/" + picture + GetPictureTypeString() + "/" +
               GetFrameRateString();
}

} // namespace mainboard
