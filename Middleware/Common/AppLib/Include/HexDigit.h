#pragma once
// Hexadecimal digits of texts (MAC addresses, register values, key files).

#include <cstddef>
#include <cstdint>

// The value of one hexadecimal digit (either case), -1 for any other
// character.
inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes the 2 * count digits at digits into count bytes, high digit first;
// false at the first character that is not a digit (the bytes before it are
// written).
inline bool HexBytes(const char* digits, size_t count, uint8_t* out)
{
    for (size_t i = 0; i < count; ++i) {
        const int hi = HexDigit(digits[2 * i]), lo = HexDigit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}
