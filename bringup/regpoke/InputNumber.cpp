/*
 * Turns one line into a number or refuses it, writing *out only on success. Both parsers trim
 * blanks first and then insist that each remaining character belongs to the number.
 */
#include "InputNumber.h"

#include "HexDigit.h"

namespace {

constexpr const char* kBlanks = " \t\r\n";

// The text without the blanks around it.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

} // namespace

bool ParseDecimal(const std::string& text, int64_t min, int64_t max, int64_t* out)
{
    const std::string t = Trimmed(text);
    size_t i = 0;
    const bool negative = !t.empty() && (t[0] == '-' || t[0] == '+') ? t[i++] == '-' : false;
    if (i >= t.size())
        return false;
    // Accumulates the magnitude; stops as soon as it leaves the range.
    const uint64_t limit = negative ? (min < 0 ? uint64_t(-(min + 1)) + 1 : 0) : (max > 0 ? uint64_t(max) : 0);
    // The limit is the largest magnitude the sign allows. For min -2147483648 it is 2147483647 +
    // 1; adding 1 before negating keeps even INT64_MIN from overflowing.
    uint64_t magnitude = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        magnitude = magnitude * 10 + uint64_t(t[i] - '0');
        if (magnitude > limit)
            return false;
    }
    // Subtracting 1 before the negation and again after it reaches INT64_MIN without overflow:
    // magnitude 5 gives -4 - 1 = -5.
    const int64_t value = negative ? (magnitude == 0 ? 0 : -int64_t(magnitude - 1) - 1) : int64_t(magnitude);
    if (value < min || value > max)
        return false;
    *out = value;
    return true;
}

bool ParseHex32(const std::string& text, uint32_t* out)
{
    std::string t = Trimmed(text);
    // A bare "0x" keeps its prefix and is then refused at the 'x'.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.erase(0, 2);
    if (t.empty() || t.size() > 8)
        return false;
    uint32_t value = 0;
    for (char c : t) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        value = value << 4 | uint32_t(d);
    }
    *out = value;
    return true;
}
