#include "FpText.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

void CopyBytes(char* dest, size_t size, const char* text, size_t length)
{
    if (size == 0)
        return;
    size_t n = length < size - 1 ? length : size - 1;
    if (n < length) {
        // Step back to the start of the character that was cut.
        while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n])))
            --n;
    }
    memcpy(dest, text, n);
    dest[n] = '\0';
}

} // namespace

void CopyUtf8Prefix(char* dest, size_t size, const char* text)
{
    if (dest == nullptr)
        return;
    if (text == nullptr)
        text = "";
    CopyBytes(dest, size, text, strlen(text));
}

void CopyUtf8Prefix(char* dest, size_t size, const std::string& text)
{
    // A NUL inside the text ends it, as in the fixed field.
    CopyUtf8Prefix(dest, size, text.c_str());
}
