#pragma once
// Documents and output capture shared by the settings-model tests.

#include "JsonHelpers.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace settingstest {

// A parsed document of a text the test knows to be JSON.
inline rapidjson::Document Doc(const std::string& text)
{
    rapidjson::Document doc;
    EXPECT_TRUE(jsonhelpers::Parse(doc, text.c_str())) << text;
    return doc;
}

// What fn wrote on standard output (printf and std::cout alike).
inline std::string Stdout(const std::function<void()>& fn)
{
    return testsupport::StdoutOf(fn);
}

struct BadText
{
    const char* name;
    std::string text;
};

// Texts that are not one JSON object: syntax errors, other roots, nesting
// far deeper than a recursive parser survives.
inline std::vector<BadText> NonObjectTexts()
{
    constexpr size_t depth = 100000;
    return {
        {"empty", ""},
        {"blank", "   \n\t"},
        {"truncated", "{\"Clusters\":[{\"FirstMeter\":1}"},
        {"trailing comma", "{\"a\":1,}"},
        {"two roots", "{} {}"},
        {"garbage after root", "{}x"},
        {"single quotes", "{'a':1}"},
        {"comment", "{/* c */}"},
        {"bare word", "Okay"},
        {"array root", "[{\"a\":1}]"},
        {"string root", "\"{}\""},
        {"number root", "42"},
        {"null root", "null"},
        {"deep arrays", std::string(depth, '[') + std::string(depth, ']')},
        {"deep objects unterminated", [] {
             std::string s;
             for (size_t i = 0; i < depth; ++i)
                 s += "{\"a\":";
             return s;
         }()},
        {"invalid escape", "{\"a\":\"\\q\"}"},
        {"control character in text", std::string("{\"a\":\"x\x01y\"}")},
    };
}

// A preset document with a 16-meter set, two clusters, a clock source and
// the given extra top-level members (text without braces, may be empty).
inline std::string PresetText(const std::string& extra = "")
{
    std::string meters;
    for (int m = 1; m <= 16; ++m) {
        if (m > 1)
            meters += ",";
        meters += "\"" + std::to_string(m) + "\":{\"VolumeDb\":" + std::to_string(-m) +
                  ",\"DelayMs\":" + std::to_string(m * 10) + ",\"Speaker\":\"" +
                  (m % 2 ? "Left" : "Right") +
                  "\",\"Source\":{\"Channel\":" + std::to_string(m) +
                  ",\"ConnectorType\":\"BNC\",\"Cage\":0,\"Slot\":0,\"InputNo\":1,"
                  "\"Type\":\"SDI\"}}";
    }
    std::string text =
        "{\"Clusters\":[{\"FirstMeter\":1,\"NumberOfMeters\":2,\"MuteOnPresetRecall\":false,"
        "\"Type\":\"Stereo\",\"Name\":\"Main\"},{\"FirstMeter\":3,\"NumberOfMeters\":6,"
        "\"MuteOnPresetRecall\":true,\"Type\":\"5.1\",\"Name\":\"Surround\"}],"
        "\"MeterSet\":{" + meters + "},"
        "\"SystemClockSource\":{\"Type\":\"AES\",\"ConnectorType\":\"XLR\",\"Pair\":1,"
        "\"InputNo\":2,\"Cage\":0,\"Slot\":0}";
    if (!extra.empty())
        text += "," + extra;
    return text + "}";
}

} // namespace settingstest
