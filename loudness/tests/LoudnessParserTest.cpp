// The dispatch both loudness programs share: a null topic ends the loop, the
// program's own topics first, then the heartbeat monitor's system status and
// the hardware manager's requests, a warning for anything else; raw blocks of
// the program's topic to the calculation (a zero power or peak passed on as
// 1), dropped blocks logged with their reason or dropped without a word; an
// accepted command printed, applied and its origin kept. True peaks follow
// from 20*log10(peak) - 90.3087 dB (full scale at 32768).

#include "JsonParseSysStatus.h"
#include "LoudConfigUser.h"
#include "LoudnessCalc.h"
#include "LoudnessParser.h"
#include "MqFrames.h"
#include "PowerScale.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using testsupport::cLogCapture;

namespace {

class cCommandCalc : public cLoudnessCalc
{
public:
    cCommandCalc() : cLoudnessCalc(cPowerScale::MainBoard()) {}
    void ApplyCommand(LuCmd_e cmd, const char* topic) override
    {
        commands.push_back(cmd);
        topics.push_back(topic);
    }
    std::vector<LuCmd_e> commands;
    std::vector<std::string> topics;

protected:
    void Publish(const LoudnessData_t&) override {}
};

// A program with one topic of its own ("Mine"), raw blocks of a power frame
// and a peak frame (uint16 and uint64, little-endian) on topics containing
// "RawBlock-", and a command topic ("Cmd") it accepts when parsed.
class cTestParser : public cLoudnessParser
{
public:
    explicit cTestParser(cCommandCalc* calc) : mpCalc(calc) {}

    std::vector<std::string> own;
    bool silentDrop = false;

protected:
    cLoudnessCalc* Calculation() const override { return mpCalc; }
    bool OnProgramTopic(const char* topic, const char* data) override
    {
        if (std::strcmp(topic, "Mine") == 0) {
            own.push_back(data != nullptr ? data : "(null)");
            return true;
        }
        if (std::strcmp(topic, "Cmd") == 0) {
            uint32_t meterSet = 0;
            uint32_t cluster = 0;
            if (data != nullptr && ParseLuCmdJsonStr(data, meterSet, cluster, 0))
                TakeCommand(topic);
            return true;
        }
        return false;
    }
    const char* RawBlockTopic() const override { return "RawBlock-"; }
    bool ReadRawBlock(const MqFrames& frames, LoudnessBlock_s& block, const char*& dropped) override
    {
        if (silentDrop)
            return false;
        uint16_t peak = 0;
        uint64_t power = 0;
        if (!frames.Copy(0, &peak, sizeof peak) || !frames.Copy(1, &power, sizeof power)) {
            dropped = "short";
            return false;
        }
        block.truePeak = peak;
        block.power = power;
        return true;
    }

private:
    cCommandCalc* mpCalc;
};

class LoudnessParserTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        ResetLoudConfigUser();
        ASSERT_TRUE(mLog.Ok()) << mLog.Error();
        cLoudnessParser::mpLogger = Logger::GetInstance();
        ASSERT_EQ(mCalc.LoudCalcInit(), 0);
    }
    void TearDown() override { cLoudnessParser::mpLogger = nullptr; }

    static void Block(MqFrames& frames, uint16_t peak, uint64_t power)
    {
        ASSERT_TRUE(frames.Append(&peak, sizeof peak));
        ASSERT_TRUE(frames.Append(&power, sizeof power));
    }

    double TruePeakDb() const { return mCalc.Engine().GetResults().TruePeak; }

    cLogCapture mLog;
    cCommandCalc mCalc;
    cTestParser mParser{&mCalc};
};

TEST_F(LoudnessParserTest, ANullTopicEndsTheLoop)
{
    MqFrames frames;
    EXPECT_EQ(mParser.ParseMessage(nullptr, "{}"), -1);
    EXPECT_EQ(mParser.ParseBinaryMessage(nullptr, frames), -1);
}

struct TextCase
{
    const char* name;
    const char* topic;
    size_t ownTopics;  // calls of the program's hook that took the topic
    size_t warnings;   // "Topic <topic> not handled"
};

const TextCase kTexts[] = {
    {"TheProgramsOwnTopic", "Mine", 1, 0},
    {"SystemStatus", "HbSysStatusEvent", 0, 0},
    {"HardwareManagerRequest", "HwmStatusOrRequest", 0, 0},
    {"AnythingElseIsWarnedAbout", "HwmVolume", 0, 1},
    {"APrefixOfAKnownTopicIsNotIt", "HbSysStatus", 0, 1},
};

class Text : public LoudnessParserTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(Text, GoesWhereItsTopicSays)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(mParser.ParseMessage(c.topic, R"({"SystemStatus":"Okay"})"), 0);
    EXPECT_EQ(mParser.own.size(), c.ownTopics);
    EXPECT_EQ(mLog.Count(std::string("Topic ") + c.topic + " not handled"), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(Topics, Text, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& row) { return row.param.name; });

TEST_F(LoudnessParserTest, TheSystemStatusIsRead)
{
    cJsonParseSysStatus::ResetStatusFlags();
    EXPECT_EQ(mParser.ParseMessage("HbSysStatusEvent", R"({"SystemStatus":"Okay"})"), 0);
    EXPECT_TRUE(cJsonParseSysStatus::GetSysStatus());
}

TEST_F(LoudnessParserTest, ABlockOfTheProgramsTopicIsMeasured)
{
    MqFrames frames;
    Block(frames, 20000, 1000000);
    EXPECT_EQ(mParser.ParseBinaryMessage("IOMXRawBlock-_2", frames), 0);
    EXPECT_NEAR(TruePeakDb(), 20.0 * std::log10(20000.0 / 32768.0), 0.01);
}

TEST_F(LoudnessParserTest, ZeroPeakAndPowerArePassedOnAsOne)
{
    MqFrames frames;
    Block(frames, 0, 0);
    EXPECT_EQ(mParser.ParseBinaryMessage("RawBlock-", frames), 0);
    // A peak of 1: 20*log10(1/32768), not the "no value" of a zero peak.
    EXPECT_NEAR(TruePeakDb(), 20.0 * std::log10(1.0 / 32768.0), 0.01);
}

struct DropCase
{
    const char* name;
    const char* topic;
    bool shortBlock;
    bool silent;
    const char* logged; // the line expected once, or null for none
};

const DropCase kDrops[] = {
    {"OtherTopicIsWarnedAbout", "LoudnessDspData", false, false, "Topic LoudnessDspData not handled"},
    {"ShortBlockWithItsReason", "RawBlock-1", true, false, "Raw loudness block dropped: short"},
    {"BlockTheProgramHasNoUseFor", "RawBlock-1", false, true, nullptr},
};

class Drop : public LoudnessParserTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(Drop, LeavesTheMeasurementAlone)
{
    const DropCase& c = GetParam();
    mParser.silentDrop = c.silent;
    MqFrames frames;
    if (c.shortBlock) {
        const uint16_t peak = 20000;
        ASSERT_TRUE(frames.Append(&peak, sizeof peak));
    } else {
        Block(frames, 20000, 1000000);
    }
    EXPECT_EQ(mParser.ParseBinaryMessage(c.topic, frames), 0);
    EXPECT_EQ(TruePeakDb(), mCalc.Engine().GetResults().MaxTruePeak) << "no block reached the engine";
    const std::vector<std::string> messages = mLog.Messages();
    if (c.logged == nullptr) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.logged), std::string::npos) << messages[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Drop, ::testing::ValuesIn(kDrops),
                         [](const ::testing::TestParamInfo<DropCase>& row) { return row.param.name; });

TEST_F(LoudnessParserTest, AnAcceptedCommandIsAppliedAndItsOriginKept)
{
    SetOriginFromFP4Cmd(false);
    EXPECT_EQ(mParser.ParseMessage("Cmd", R"({"MeterSet":0,"ClusterId":1,"Command":"Reset","OriginFromFp":true})"), 0);
    ASSERT_EQ(mCalc.commands.size(), 1u);
    EXPECT_EQ(mCalc.commands[0], LU_CMD_RESET);
    EXPECT_EQ(mCalc.topics[0], "Cmd");
    EXPECT_TRUE(IsOriginFromFP4Cmd());
}

} // namespace
