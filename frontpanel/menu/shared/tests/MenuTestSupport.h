#pragma once
// What the menu library's tests share: texts that are not one JSON object,
// and deep documents a recursive reader would not survive.

#include <string>
#include <vector>

namespace menutest {

struct BadText
{
    const char* name;
    std::string text;
};

inline std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

inline std::vector<BadText> NonObjectTexts()
{
    return {
        {"Empty", ""},
        {"WhiteSpace", " \n\t"},
        {"Truncated", "{\"FpLocked\":true"},
        {"TrailingCharacters", "{} x"},
        {"TwoRoots", "{}{}"},
        {"TrailingComma", "{\"a\":1,}"},
        {"SingleQuotes", "{'a':1}"},
        {"ArrayRoot", "[1,2]"},
        {"StringRoot", "\"text\""},
        {"NumberRoot", "42"},
        {"NullRoot", "null"},
        {"DeepArrays", Repeat("[", 200000) + Repeat("]", 200000)},
        {"DeepArraysUnder64KiB", Repeat("[", 30000) + Repeat("]", 30000)},
        {"DeepObjectsUnfinished", Repeat("{\"a\":", 100000) + "1"},
        {"BadUtf8Escape", "{\"a\":\"\\uZZZZ\"}"},
    };
}

} // namespace menutest
