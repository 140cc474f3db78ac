#pragma once
// Video format names of the flow configuration and the three SDI detail
// bytes an SFP's video flow page carries for them, and the texts built back
// from those bytes for the status messages.
//
// Detail bytes: a bit 6 = progressive picture, bits 5..4 signal level
// (0 HD, 1 SD, 2 3G), bits 3..0 sampling structure; b bits 7..4 picture rate
// code, bits 3..0 picture format; c 1 = progressive transport.

#include <cstdint>
#include <string>

struct SdiDetails {
    uint8_t a;
    uint8_t b;
    uint8_t c;
};

// Exact, case-sensitive lookup; false when the name is not a known format.
[[nodiscard]] bool LookupSdiDetails(const char* name, SdiDetails* out);

// Picture rate text of a rate code ("59.94"), "unk" for an unknown code.
const char* SdiRateText(uint8_t code);

// Format name of a 2110 video flow ("1080i50"); empty when no rule applies.
std::string VideoFormatText2110(uint8_t a, uint8_t b, uint8_t c);
// Format text of a 2022 flow ("HD-1920x1080i59.94"); "Invalid" unless bit 7
// of a is set.
std::string VideoFormatText2022(uint8_t a, uint8_t b);
