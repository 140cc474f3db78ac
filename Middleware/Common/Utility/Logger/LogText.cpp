#include "LogText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed sequence starting at text[0] (of at most
// `size` bytes), or 0 when it is ill-formed; `*valid` then counts the bytes of
// its maximal subpart (at least 1).
size_t SequenceLength(const unsigned char* text, size_t size, size_t* valid)
{
    const unsigned char lead = text[0];
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        *valid = 1;
        return 0;
    }
    // The second byte has the lead's own range, the later ones 80..BF.
    for (size_t i = 1; i < length; ++i) {
        if (i >= size || text[i] < low || text[i] > high) {
            *valid = i;
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

} // namespace

std::string LogValidUtf8(const char* text, size_t size)
{
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve(size);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size) {
        size_t valid = 0;
        const size_t length = SequenceLength(bytes + i, size - i, &valid);
        if (length == 0) {
            out += kReplacement;
            i += valid;
        } else {
            out.append(text + i, length);
            i += length;
        }
    }
    return out;
}

std::string LogValidUtf8(const std::string& text)
{
    return LogValidUtf8(text.data(), text.size());
}

std::string LogVisibleText(const std::string& text)
{
    const std::string valid = LogValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    char shown[8];
    for (size_t i = 0; i < valid.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(valid[i]);
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(shown, sizeof shown, "\\x%02X", c);
            out += shown;
        } else if (c == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) < 0xA0) {
            // U+0080..U+009F: C2 followed by 80..9F.
            std::snprintf(shown, sizeof shown, "\\u%04X", static_cast<unsigned char>(valid[i + 1]));
            out += shown;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string LogShownText(const char* text, size_t limit)
{
    if (text == nullptr)
        return std::string();
    const size_t size = std::strlen(text);
    std::string shown = LogVisibleText(std::string(text, std::min(size, limit)));
    if (size > limit)
        shown += "...";
    return shown;
}
