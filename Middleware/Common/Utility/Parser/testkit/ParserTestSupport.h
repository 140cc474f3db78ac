#pragma once
// Inputs and capture helpers shared by the parser tests.

#include "LogRate.h"
#include "Logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parsertest {

struct MalformedText
{
    const char* name;
    std::string text;
};

inline std::string Nested(size_t depth, char open, char close)
{
    return std::string(depth, open) + std::string(depth, close);
}

// Texts that are not one JSON object: syntax errors of every kind, roots of
// other kinds, nesting deep enough to exhaust a recursive parser's stack.
inline std::vector<MalformedText> NonObjectTexts()
{
    std::string deepObject;
    for (int i = 0; i < 100000; ++i)
        deepObject += "{\"a\":";
    deepObject += "1";
    deepObject.append(100000, '}');
    deepObject += ",";
    return {
        {"Empty", ""},
        {"WhiteSpace", " \t\n "},
        {"Truncated", "{\"Value\": 5"},
        {"TrailingCharacters", "{\"Value\": 5} x"},
        {"TwoRoots", "{}{}"},
        {"TrailingComma", "{\"Value\": 5,}"},
        {"Comment", "{/* c */\"Value\": 5}"},
        {"SingleQuotes", "{'Value': 5}"},
        {"UnquotedKey", "{Value: 5}"},
        {"BadEscape", "{\"Value\": \"\\x\"}"},
        {"NaN", "{\"Value\": NaN}"},
        {"ControlCharInString", "{\"AppName\": \"a\tb\"}"},
        {"ArrayRoot", "[1, 2, 3]"},
        {"StringRoot", "\"text\""},
        {"NumberRoot", "42"},
        {"NullRoot", "null"},
        {"TrueRoot", "true"},
        {"DeepArrays", Nested(200000, '[', ']')},
        {"DeepObjectsUnfinished", deepObject},
    };
}

inline std::string MalformedName(const testing::TestParamInfo<MalformedText>& info)
{
    return info.param.name;
}

// A string of n characters that are all 'x'.
inline std::string LongText(size_t n)
{
    return std::string(n, 'x');
}

// An object whose key holds arrays nested depth deep: valid JSON that a
// recursive reader would not survive.
inline std::string DeepValueObject(const char* key, size_t depth)
{
    return std::string("{\"") + key + "\": " + Nested(depth, '[', ']') + "}";
}

// Captures the Logger's console records (Error and Warn go to standard
// error, Info and Debug to standard output) while alive; the log's rate
// starts afresh (LogRate.h), so the capture holds every first line of a kind.
class LogCapture
{
public:
    LogCapture()
    {
        cLogRates::DeleteInstance();
        Logger* logger = Logger::GetInstance();
        logger->AttachConsole();
        logger->SetLogLevel(MsgLevel_Debug);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
    }
    ~LogCapture()
    {
        if (!mDone)
            Take();
    }
    // Everything written to both streams since construction.
    std::string Take()
    {
        mDone = true;
        std::string err = testing::internal::GetCapturedStderr();
        return err + testing::internal::GetCapturedStdout();
    }

private:
    bool mDone = false;
};

inline size_t CountOf(const std::string& haystack, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace parsertest
