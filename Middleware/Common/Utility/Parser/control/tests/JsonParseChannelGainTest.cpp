/*
 * Checks the channel gain parser, which updates a lasting object: keys that are missing or hold no
 * usable number leave their members alone, and a failed parse changes nothing. A gain inside the
 * list is the exception, as an unusable one is stored as 0.
 */
#include "JsonParseChannelGain.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

class ChannelGain : public testing::Test
{
protected:
    void SetUp() override
    {
        cJsonParseChannelGain::mpLogger = Logger::GetInstance();
        // 5 is a valid gain and not the 0 used for rejected ones, so the tests can tell an
        // untouched channel from a replaced one.
        for (int i = 0; i < cJsonParseChannelGain::kChannels; ++i)
            parser.mChannelGain[i] = 5;
    }
    cJsonParseChannelGain parser;
};

TEST_F(ChannelGain, GainsOutsideMinus60ToPlus12DbBecomeZero)
{
    // The limits -60 and 12 are accepted, 13 and -61 become 0. Nine elements are given, so
    // channels 9 to 15 keep their 5.
    EXPECT_EQ(parser.ParseChannelGain(R"({"ChannelGain": [-60, 12, 13, -61, 3.5, "4", null, 0, -1]})"), 1);
    const int16_t expected[16] = {-60, 12, 0, 0, 0, 0, 0, 0, -1, 5, 5, 5, 5, 5, 5, 5};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(parser.mChannelGain[i], expected[i]) << "channel " << i;
}

TEST_F(ChannelGain, OnlySixteenChannelsRead)
{
    std::string gains = "[";
    // Writes 40 gains from 0 down to -19 and round again, all in range; channel 15 must get -15
    // and the other 24 must be dropped.
    for (int i = 0; i < 40; ++i)
        gains += (i ? "," : "") + std::to_string(-(i % 20));
    EXPECT_EQ(parser.ParseChannelGain((R"({"ChannelGain": )" + gains + "]}").c_str()), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(parser.mChannelGain[i], -(i % 20));
}

TEST_F(ChannelGain, ScalarKeysAndFlags)
{
    EXPECT_EQ(parser.ParseChannelGain(R"({"StartIndex": 1, "EndIndex": 4, "MeterNumber": 70000,
        "ChannelGainDB": -6, "DoPublish": true, "ChannelGainFlag": true})"), 1);
    EXPECT_EQ(parser.miStartIndex, 1);
    EXPECT_EQ(parser.miEndIndex, 4);
    EXPECT_EQ(parser.miMeterNumber, 4464); // low 16 bits of 70000
    EXPECT_EQ(parser.miChannelGainDB, -6);
    EXPECT_TRUE(parser.mbDoPublish);
    EXPECT_TRUE(parser.mbChannelGainFlag);
    // An unusable number keeps the earlier -6, but an unusable flag becomes false.
    EXPECT_EQ(parser.ParseChannelGain(R"({"ChannelGainDB": "3", "DoPublish": 1})"), 1);
    EXPECT_EQ(parser.miStartIndex, 1);
    EXPECT_EQ(parser.miChannelGainDB, -6);
    EXPECT_FALSE(parser.mbDoPublish);
    EXPECT_TRUE(parser.mbChannelGainFlag);
    // An object in place of the array still counts as success and leaves the gains alone.
    EXPECT_EQ(parser.ParseChannelGain(R"({"ChannelGain": {"0": 3}})"), 1);
    EXPECT_EQ(parser.mChannelGain[0], 5);
}

TEST_F(ChannelGain, FailureChangesNothing)
{
    parser.miStartIndex = 3;
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        SCOPED_TRACE(text.name);
        LogCapture log;
        EXPECT_EQ(parser.ParseChannelGain(text.text.c_str()), 0);
        EXPECT_EQ(CountOf(log.Take(), "\"Failed to parse message setting default to 0\""), 1u);
        EXPECT_EQ(parser.miStartIndex, 3);
        EXPECT_EQ(parser.mChannelGain[0], 5);
    }
}

} // namespace
