#pragma once
// Text-to-enumeration tables of the settings converters.

#include <cstddef>
#include <cstring>

template <typename E>
struct WordValue_t
{
    const char* word;
    E value;
};

// The value of the first table word that occurs anywhere in text
// (case-sensitive); none when no word occurs or text is null.
template <typename E, size_t N>
E FindFirstWord(const char* text, const WordValue_t<E> (&table)[N], E none)
{
    if (text == nullptr)
        return none;
    for (const WordValue_t<E>& entry : table)
        if (strstr(text, entry.word) != nullptr)
            return entry.value;
    return none;
}

// The value of the table word equal to text; none otherwise.
template <typename E, size_t N>
E FindWholeWord(const char* text, const WordValue_t<E> (&table)[N], E none)
{
    if (text == nullptr)
        return none;
    for (const WordValue_t<E>& entry : table)
        if (strcmp(text, entry.word) == 0)
            return entry.value;
    return none;
}
