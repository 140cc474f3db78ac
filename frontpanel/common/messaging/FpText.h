#pragma once
// Texts from messages copied into the fixed fields of the front panels'
// records.

#include <cstddef>
#include <string>

// Copies at most size - 1 bytes of text into dest and terminates it. A cut
// never splits a UTF-8 sequence: a character that does not fit whole is left
// out, so the field stays valid UTF-8 when the text was. A null text or a
// zero size gives an empty field (nothing at all for size 0).
void CopyUtf8Prefix(char* dest, size_t size, const char* text);
void CopyUtf8Prefix(char* dest, size_t size, const std::string& text);

template <size_t N>
void CopyUtf8Prefix(char (&dest)[N], const std::string& text)
{
    CopyUtf8Prefix(dest, N, text);
}

template <size_t N>
void CopyUtf8Prefix(char (&dest)[N], const char* text)
{
    CopyUtf8Prefix(dest, N, text);
}
