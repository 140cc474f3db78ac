/*
 * Checks how a list of speaker type numbers becomes the route of each of 16 channels, and how the
 * option keys beside it are read. An element outside 0 to 19 is replaced by the default type the
 * caller passes, and channels past the end of the list keep their route. The parser object keeps
 * its state between calls, so several tests parse twice on one object. Log output is captured
 * where a failure has to leave its record.
 */
#include "JsonParseAudioSpeakerRoutes.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

class SpeakerRoutes : public testing::Test
{
protected:
    // The logger pointer is static and belongs to the class, not to the parser member, so it is
    // set before each test body.
    void SetUp() override { cJsonParseAudioSpeakerRoutes::mpLogger = Logger::GetInstance(); }
    cJsonParseAudioSpeakerRoutes parser;
};

TEST_F(SpeakerRoutes, NewObjectAlternatesLeftAndRight)
{
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(parser.mSpeakerRoute[i], i % 2 == 0 ? AST_SPEAKER_LEFT : AST_SPEAKER_RIGHT);
}

TEST_F(SpeakerRoutes, TableIndexesEveryTypeByItsNumber)
{
    for (unsigned type = 0; type < 20; ++type) {
        parser.SetAudioSpeakerRoute(3, type);
        EXPECT_EQ(static_cast<unsigned>(parser.mSpeakerRoute[3]), type);
    }
    // Type 20 is past the table, so channel 3 keeps 19 from the last round of the loop.
    parser.SetAudioSpeakerRoute(3, 20);
    EXPECT_EQ(parser.mSpeakerRoute[3], AST_SPEAKER_RTM);
    // The channels run from 0 to 15; 16 and the largest unsigned number must be ignored without
    // touching the last route.
    parser.SetAudioSpeakerRoute(16, 1);
    parser.SetAudioSpeakerRoute(0xFFFFFFFFu, 1);
    EXPECT_EQ(parser.mSpeakerRoute[15], AST_SPEAKER_RIGHT);
}

TEST_F(SpeakerRoutes, ElementsOutsideTheTableTakeTheDefaultAndLaterChannelsStay)
{
    // 25 and -1 are out of range, "x" and 4.0 are no integers: these four become AST_NONE. The
    // seventh channel has no element and keeps its left route.
    EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"SpeakerRoutes": [3, 25, "x", -1, 19, 4.0]})", AST_NONE), 1);
    const AudioSpeakerType_e expected[] = {AST_SPEAKER_CENTER, AST_NONE, AST_NONE, AST_NONE,
                                           AST_SPEAKER_RTM,    AST_NONE, AST_SPEAKER_LEFT};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(parser.mSpeakerRoute[i], expected[i]) << "channel " << i;
}

TEST_F(SpeakerRoutes, DefaultAbove19LeavesTheRouteAndANegativeDefaultIsStored)
{
    // The default passes through the same upper limit as a type: one above 19 is not stored, so
    // channel 0 stays left, while the 5 after it is still read.
    EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"SpeakerRoutes": ["x", 5]})", AST_SPEAKER_MAX), 1);
    EXPECT_EQ(parser.mSpeakerRoute[0], AST_SPEAKER_LEFT);
    EXPECT_EQ(parser.mSpeakerRoute[1], AST_SPEAKER_LS);
    EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"SpeakerRoutes": [null]})",
                                            static_cast<AudioSpeakerType_e>(-1)), 1);
    EXPECT_EQ(static_cast<int>(parser.mSpeakerRoute[0]), -1);
}

TEST_F(SpeakerRoutes, OptionsNeedTheRoutesKeyButNotAnArray)
{
    // A capture each: the one site's second line would be held back.
    std::string out;
    {
        LogCapture log;
        // Without "SpeakerRoutes" the start index is not even read. With the key present but no
        // array, the next call fails too, yet stores the 4.
        EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"StartIndex": 4})", AST_NONE), 0);
        EXPECT_EQ(parser.miStartIndex, 0);
        out += log.Take();
    }
    {
        LogCapture log;
        EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"StartIndex": 4, "SpeakerRoutes": 7})", AST_NONE), 0);
        EXPECT_EQ(parser.miStartIndex, 4);
        out += log.Take();
    }
    EXPECT_EQ(CountOf(out, "\"Failed to parse message setting default to 0\""), 2u) << out;
}

TEST_F(SpeakerRoutes, OptionKeys)
{
    EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"SpeakerRoutes": [], "StartIndex": 0, "EndIndex": 16,
        "MeterNumber": 2, "SpeakerCurAssignment": -3, "DoPublish": true, "IsDolbySpkrAssgn": true})",
                                            AST_NONE), 1);
    EXPECT_EQ(parser.miEndIndex, 16);
    EXPECT_EQ(parser.miMeterNumber, 2);
    EXPECT_EQ(parser.miSpeakerCurAssignment, -3);
    EXPECT_TRUE(parser.mbDoPublish);
    EXPECT_TRUE(parser.mbIsDolbySpkrAssgn);
    // A flag of the wrong type turns off, a missing flag keeps its state.
    EXPECT_EQ(parser.ParseAudioSpeakerTypes(R"({"SpeakerRoutes": [], "DoPublish": "true"})", AST_NONE), 1);
    EXPECT_FALSE(parser.mbDoPublish);
    EXPECT_TRUE(parser.mbIsDolbySpkrAssgn);
    EXPECT_EQ(parser.mSpeakerRoute[0], AST_SPEAKER_LEFT);
}

TEST_F(SpeakerRoutes, MalformedTextsFail)
{
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        SCOPED_TRACE(text.name);
        LogCapture log;
        EXPECT_EQ(parser.ParseAudioSpeakerTypes(text.text.c_str(), AST_SPEAKER_LFE), 0);
        // The number in the record is the caller's default type, AST_SPEAKER_LFE, which is 4.
        EXPECT_EQ(CountOf(log.Take(), "\"Failed to parse message setting default to 4\""), 1u);
        EXPECT_EQ(parser.mSpeakerRoute[0], AST_SPEAKER_LEFT);
    }
}

} // namespace
