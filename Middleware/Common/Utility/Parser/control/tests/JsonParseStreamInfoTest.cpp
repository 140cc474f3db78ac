/*
 * Checks how cJsonParseStreamInfo reads a stream start or stop message and which values it falls
 * back to. One parser serves all rows of a test, so values left by an earlier row would show up in
 * a later one. Text that is not a JSON object returns 0, logs a failure and takes the caller's
 * defaults, whereas an object without a boolean Start returns 0 with no such log line.
 */
#include "JsonParseStreamInfo.h"

#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parsertest::CountOf;
using parsertest::LogCapture;

namespace {

constexpr unsigned kNoCluster = static_cast<unsigned>(-1);

class StreamInfo : public testing::Test
{
protected:
    void SetUp() override { cJsonParseStreamInfo::mpLogger = Logger::GetInstance(); }
    cJsonParseStreamInfo parser;
};

struct StreamCase
{
    const char* json;
    int result;
    bool start;
    // An id outside the accepted range becomes -1: 16 is kept, 17 and -3 are not. 4294967296 also
    // gives -1, so it is not cut to its low 32 bits, which would be 0.
    int32_t cluster;
    int32_t meterSet;
    // Unsigned because 4000000000 is above the int32_t maximum of 2147483647; a negative CmdTS is
    // stored as 0.
    uint32_t timeStamp;
    int32_t user;
};

TEST_F(StreamInfo, Table)
{
    const StreamCase cases[] = {
        {R"({"Start": true, "ClusterId": 3, "MeterSet": 1, "CmdTS": 4000000000, "UserID": 9})", 1, true,
         3, 1, 4000000000u, 9},
        {R"({"Start": false, "ClusterId": 3, "MeterSet": 1})", 1, false, -1, 0, 0, 0},
        {R"({"Start": true, "ClusterId": 17})", 1, true, -1, 0, 0, 0},
        {R"({"Start": true, "ClusterId": 16})", 1, true, 16, 0, 0, 0},
        {R"({"Start": true, "ClusterId": -3, "MeterSet": -1, "CmdTS": -5, "UserID": "2"})", 1, true, -1,
         0, 0, 0},
        {R"({"Start": true, "ClusterId": 4294967296, "MeterSet": 2147483648})", 1, true, -1, 0, 0, 0},
        {R"({"ClusterId": 3})", 0, false, -1, 0, 0, 0},
        {R"({"Start": 1, "ClusterId": 3})", 0, false, -1, 0, 0, 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.json);
        // Stale values make the resets visible: with Start false the ids in the message are not
        // used, and the members must go to -1 and 0 instead of staying 5.
        parser.miClusterId = 5;
        parser.miMeterSet = 5;
        parser.mbSpare = true;
        LogCapture log;
        EXPECT_EQ(parser.ParseStreamInfo(c.json, kNoCluster, 0), c.result);
        EXPECT_EQ(log.Take().find("Failed"), std::string::npos);
        EXPECT_EQ(parser.mbStart, c.start);
        EXPECT_EQ(parser.miClusterId, c.cluster);
        EXPECT_EQ(parser.miMeterSet, c.meterSet);
        EXPECT_EQ(parser.muCmdTS, c.timeStamp);
        EXPECT_EQ(parser.miUserID, c.user);
        EXPECT_FALSE(parser.mbSpare);
    }
}

TEST_F(StreamInfo, FailureTakesTheDefaults)
{
    for (const parsertest::MalformedText& text : parsertest::NonObjectTexts()) {
        SCOPED_TRACE(text.name);
        LogCapture log;
        EXPECT_EQ(parser.ParseStreamInfo(text.text.c_str(), 7, 2), 0);
        EXPECT_EQ(CountOf(log.Take(), "\"Failed to parse message setting default to 7\""), 1u);
        EXPECT_EQ(parser.miClusterId, 7);
        EXPECT_EQ(parser.miMeterSet, 2);
        EXPECT_FALSE(parser.mbStart);
    }
    EXPECT_EQ(parser.ParseStreamInfo(nullptr, kNoCluster, 0), 0);
    EXPECT_EQ(parser.miClusterId, -1);
    // The default id goes through the same range check, so 17 ends as -1 until the highest id is
    // raised to 20 below.
    EXPECT_EQ(parser.ParseStreamInfo("[]", 17, 1), 0);
    EXPECT_EQ(parser.miClusterId, -1);
    parser.miHighestClusterId = 20;
    EXPECT_EQ(parser.ParseStreamInfo("[]", 17, 1), 0);
    EXPECT_EQ(parser.miClusterId, 17);
}

} // namespace
