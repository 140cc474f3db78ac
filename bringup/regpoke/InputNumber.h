#pragma once
// Strict number parsing of one input line: the whole line, apart from blanks
// around it, must be the number. Anything else (an empty line, a trailing
// letter, a number out of range) is refused, so a typing error never turns
// into a register access.

#include <cstdint>
#include <string>

// Decimal, optionally signed, within [min, max].
bool ParseDecimal(const std::string& text, int64_t min, int64_t max, int64_t* out);
// Hexadecimal, one to eight digits, with or without a "0x" prefix.
bool ParseHex32(const std::string& text, uint32_t* out);
