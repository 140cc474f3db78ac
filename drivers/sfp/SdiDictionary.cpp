/*
 * Turns format names into three detail bytes by searching a table, and turns such bytes back into
 * text by picking them apart. Both text builders take the picture rate from the high half of b
 * through SdiRateText, and the 2110 one rebuilds each name of the table from its bytes.
 */
#include "SdiDictionary.h"

#include <cstring>

namespace {

struct Entry_t {
    const char* name;
    SdiDetails details;
};

const Entry_t kFormats[] = {
    {"720p23.98", {0x40, 0x21, 1}},        {"720p24", {0x40, 0x31, 1}},
    {"720p47.97", {0x40, 0x41, 1}},        {"720p25", {0x40, 0x51, 1}},
    {"720p29.97", {0x40, 0x61, 1}},        {"720p30", {0x40, 0x71, 1}},
    {"720p48", {0x40, 0x81, 1}},           {"720p50", {0x40, 0x91, 1}},
    {"720p59.94", {0x40, 0xA1, 1}},        {"720p60", {0x40, 0xB1, 1}},
    {"1080p23.98", {0x40, 0x20, 1}},       {"1080p24", {0x40, 0x30, 1}},
    {"1080p25", {0x40, 0x50, 1}},          {"1080p29.97", {0x40, 0x60, 1}},
    {"1080p30", {0x40, 0x70, 1}},          {"1080psf25", {0x40, 0x50, 0}},
    {"1080psf29.97", {0x40, 0x60, 0}},     {"1080psf30", {0x40, 0x70, 0}},
    {"1080i50", {0x00, 0x90, 0}},          {"1080i59.94", {0x00, 0xA0, 0}},
    {"1080i60", {0x00, 0xB0, 0}},          {"3GA 1080p50", {0x40, 0x90, 1}},
    {"3GA 1080p59.94", {0x40, 0xA0, 1}},   {"3GA 1080p60", {0x40, 0xB0, 1}},
    {"3GA 2048x1080p50", {0x40, 0x92, 1}}, {"3GA 2048x1080p59.94", {0x40, 0xA2, 1}},
    {"3GA 2048x1080p60", {0x40, 0xB2, 1}},
};

std::string FromStep3(uint8_t a, uint8_t b, uint8_t c, const char* rate)
{
    // Rate codes above 8 (50, 59.94 and 60) mark the 3GA names: b = 0x90 gives "3GA 1080p50",
    // while 0x80 gives "1080p48".
    if ((a & 0x40) != 0 && c == 1)
        return std::string((b >> 4) > 8 ? "3GA 1080p" : "1080p") + rate;
    return std::string("1080psf") + rate;
}

} // namespace

bool LookupSdiDetails(const char* name, SdiDetails* out)
{
    // A null or unmatched name returns false and leaves *out untouched.
    if (name == nullptr)
        return false;
    for (const Entry_t& e : kFormats) {
        if (std::strcmp(e.name, name) == 0) {
            *out = e.details;
            return true;
        }
    }
    return false;
}

const char* SdiRateText(uint8_t code)
{
    static const char* const texts[] = {"23.98", "24", "47.97", "25", "29.97", "30", "48", "50", "59.94", "60"};
    // Codes start at 2, hence the offset: code 10 reads texts[8], "59.94".
    return code >= 2 && code <= 11 ? texts[code - 2] : "unk";
}

std::string VideoFormatText2110(uint8_t a, uint8_t b, uint8_t c)
{
    const char* rate = SdiRateText(b >> 4);
    const uint8_t lowA = a & 0x0F;
    const uint8_t lowB = b & 0x0F;
    // The mask drops the signal level bits, so they do not affect the 2110 name.
    if ((a & 0x4F) == 0x40 && c == 1) {
        if (lowB == 1)
            return std::string("720p") + rate;
        if (lowA != 0 || lowB != 0)
            return lowB == 2 ? std::string("3GA 2048x1080p") + rate : std::string();
        return FromStep3(a, b, c, rate);
    }
    if ((a & 0x4F) == 0 && c == 0 && lowB == 0)
        return std::string("1080i") + rate;
    if (lowA != 0 || lowB != 0)
        return std::string();
    // Example: 0x40, 0x50, 0 passes the tests above and becomes "1080psf25".
    return FromStep3(a, b, c, rate);
}

std::string VideoFormatText2022(uint8_t a, uint8_t b)
{
    if ((a & 0x80) == 0)
        return "Invalid";
    static const char* const levels[] = {"HD-", "SD-", "3G-", ""};
    static const char* const sizes[] = {"1920x1080", "1280x720", "2048x1080", "1920x1080", "720x486", "720x576",
                                        "unknown"};
    // Example: a = 0xE0, b = 0x90 gives level 2, size 0, progressive and rate 9, so
    // "3G-1920x1080p50".
    std::string text = levels[(a >> 4) & 0x03];
    const uint8_t size = b & 0x0F;
    // Codes 7 to 15 lie past the table and add no size text.
    if (size < 7)
        text += sizes[size];
    text += (a & 0x40) ? "p" : "i";
    return text + SdiRateText(b >> 4);
}
