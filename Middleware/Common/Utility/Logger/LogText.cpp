/*
 * Turns arbitrary bytes into text that a log can carry. One decoder, SequenceLength, judges the
 * bytes at each position, and two loops build on it: LogValidUtf8 only replaces ill-formed bytes,
 * while ShowInto also spells out control characters as escapes and stops at a size limit. The
 * LogVisibleText and LogShownText forms are wrappers around ShowInto.
 */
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
    // C0 and C1 could only start overlong forms and 80..BF are continuation bytes, so none of them
    // is a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate. F0 and F4 below likewise exclude overlong forms and values past
        // U+10FFFF.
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
        // The size check comes first, so a sequence cut off by the end of the input is ill-formed
        // and never read past. For E2 82 41 the loop fails at i = 2: two bytes become one
        // replacement and 41 is decoded afresh.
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

namespace {

// Appends the shown form of bytes[0..size) to out while it stays within
// `limit` bytes of shown text; returns the number of bytes taken.
size_t ShowInto(std::string& out, const unsigned char* bytes, size_t size, size_t limit)
{
    char shown[8];
    size_t i = 0;
    while (i < size) {
        size_t valid = 0;
        const size_t length = SequenceLength(bytes + i, size - i, &valid);
        const char* piece = reinterpret_cast<const char*>(bytes + i);
        size_t pieceSize = length;
        if (length == 0) {
            piece = kReplacement;
            pieceSize = sizeof kReplacement - 1;
        } else if (bytes[i] < 0x20 || bytes[i] == 0x7F) {
            pieceSize = static_cast<size_t>(std::snprintf(shown, sizeof shown, "\\x%02X", bytes[i]));
            piece = shown;
        } else if (bytes[i] == 0xC2 && bytes[i + 1] < 0xA0) {
            // U+0080..U+009F: C2 followed by 80..9F.
            pieceSize = static_cast<size_t>(std::snprintf(shown, sizeof shown, "\\u%04X", bytes[i + 1]));
            piece = shown;
        }
        // A piece goes in whole or not at all, so the limit never splits a character or an escape.
        // It counts what out already holds.
        if (out.size() + pieceSize > limit)
            break;
        out.append(piece, pieceSize);
        i += length == 0 ? valid : length;
    }
    return i;
}

} // namespace

std::string LogVisibleText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // The largest size_t serves as no limit, so the whole text is taken.
    ShowInto(out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), static_cast<size_t>(-1));
    return out;
}

std::string LogShownText(const char* data, size_t size, size_t limit)
{
    std::string out;
    if (data == nullptr)
        return out;
    out.reserve(std::min(size, limit) + 32);
    const size_t taken = ShowInto(out, reinterpret_cast<const unsigned char*>(data), size, limit);
    // Fewer bytes taken than given means the limit cut the text. The note gives the input's full
    // size and comes on top of the limit: "ab" and a newline with limit 5 give "ab ... (3 bytes)",
    // as \x0A would make six.
    if (taken < size)
        out += " ... (" + std::to_string(size) + " bytes)";
    return out;
}

std::string LogShownText(const char* text, size_t limit)
{
    return text != nullptr ? LogShownText(text, std::strlen(text), limit) : std::string();
}

std::string LogShownText(const std::string& text, size_t limit)
{
    return LogShownText(text.data(), text.size(), limit);
}
