#pragma once
// The text of a fixed character field of a record, up to its terminator or
// the field's end, whichever comes first: a field a page filled to the brim
// is never read beyond.

#include <cstring>
#include <string>

template <size_t N>
std::string FieldText(const char (&field)[N], size_t maxChars = N)
{
    const size_t limit = maxChars < N ? maxChars : N;
    return std::string(field, strnlen(field, limit));
}
