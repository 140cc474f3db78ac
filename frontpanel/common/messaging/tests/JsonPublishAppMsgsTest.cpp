/*
 * Checks the messages cJsonPublishAppMsgs sends, by calling it with a real publisher and comparing
 * what a receiver gets. The fixture starts the harness and hands its publisher to the writer; a
 * table of cases then pairs one call with the topic and the JSON text expected from it. Separate
 * tests cover texts relayed unchanged and use without a publisher, where the relay call returns
 * quietly but a document call ends the process.
 */
#include "JsonPublishAppMsgs.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using fptest::FpRecordedMessage;

namespace {

class AppMsgsTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mHarness.Start(mqnames::kBarviewLeftPub));
        // The writer gets only a pointer, so the harness has to outlive its use. Without this line
        // a document call would stop the program, as the last test of this fixture shows.
        mWriter.pPubSock = &mHarness.publisher;
    }

    std::vector<std::string> Next() { return mHarness.NextFrames(); }

    // Declared before the writer, so it is destroyed after it and the writer's pointer does not
    // outlast the publisher.
    fptest::cPublisherHarness mHarness;
    cJsonPublishAppMsgs mWriter;
};

// The fifteen entries not listed are zero, which is why the expected text reads 1 followed by
// fifteen zeros.
const uint8_t kFirstMuted[16] = {1};
// The last entry is the largest uint8_t; it has to appear as 255, not as a negative number or a
// character.
const uint8_t kRoutes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255};
// The two non-zero gains have different signs and sit at index 5 and index 15, so a shifted,
// shortened or unsigned array would not match.
const int16_t kGains[16] = {0, 0, 0, 0, 0, -60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12};

// One row of the table: name becomes part of the test's name, so it must be unique and made of
// letters and digits. The frames are the topic first, then the document.
struct AppMsgsCase
{
    const char* name;
    std::function<void(cJsonPublishAppMsgs&)> call;
    std::vector<std::string> frames;
};

class AppMsgsDocuments : public AppMsgsTest, public ::testing::WithParamInterface<AppMsgsCase>
{
};

// Compares whole texts, not parsed JSON, so member order, spacing and the number of frames are all
// part of the check.
TEST_P(AppMsgsDocuments, ByteForByte)
{
    GetParam().call(mWriter);
    EXPECT_EQ(Next(), GetParam().frames);
}

// The ranged calls still send all sixteen entries; a range such as 8 to 16 only adds StartIndex
// and EndIndex. The last bool differs between the two PublishSpeakerRoutes overloads: in the short
// one it is IsDolbySpkrAssgn and DoPublish is sent as true, in the ranged one it is DoPublish
// itself. A null text becomes JSON null, and PublishDolbyExit sends an empty object.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppMsgsDocuments,
    ::testing::Values(
        AppMsgsCase{"Mute",
             [](auto& w) { w.PublishMute(kFirstMuted); },
             {"FpReqMuteSettings", R"({"MuteSettings":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})"}},
        AppMsgsCase{
            "MuteRangedCarriesAllSixteen",
            [](auto& w) { w.PublishMute(kFirstMuted, 8, 16); },
            {"FpReqMuteSettings",
             R"({"MuteSettings":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"StartIndex":8,"EndIndex":16})"}},
        AppMsgsCase{"SwitchVideo",
             [](auto& w) { w.PublishSwitchVideo(false); },
             {"FpSwitchVideo", R"({"ShowVideo":false})"}},
        AppMsgsCase{"RecallLastSource",
             [](auto& w) { w.PublishRecallLastSource("Preset"); },
             {"FpRecallLastSource", R"({"SourceType":"Preset"})"}},
        AppMsgsCase{"RecallLastSourceNull",
             [](auto& w) { w.PublishRecallLastSource(nullptr); },
             {"FpRecallLastSource", R"({"SourceType":null})"}},
        AppMsgsCase{"SpeakerAssignment",
             [](auto& w) { w.PublishSpeakerAssignment(3, "Ls \"rear\"", 5); },
             {"FpSpeakerAssign",
              R"({"MeterNumber":3,"SpeakerAssignmentStr":"Ls \"rear\"","SpeakerAssignment":5})"}},
        AppMsgsCase{"SpeakerAssignmentNullText",
             [](auto& w) { w.PublishSpeakerAssignment(0, nullptr, 0); },
             {"FpSpeakerAssign",
              R"({"MeterNumber":0,"SpeakerAssignmentStr":null,"SpeakerAssignment":0})"}},
        AppMsgsCase{
            "SpeakerRoutesAlwaysPublish",
            [](auto& w) { w.PublishSpeakerRoutes(kRoutes, false); },
            {"FpSpeakerRoute",
             R"({"SpeakerRoutes":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,255],"IsDolbySpkrAssgn":false,)"
             R"("DoPublish":true})"}},
        AppMsgsCase{
            "SpeakerRoutesRanged",
            [](auto& w) { w.PublishSpeakerRoutes(kRoutes, 0, 8, 2, 4, false); },
            {"FpSpeakerRoute",
             R"({"SpeakerRoutes":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,255],"StartIndex":0,"EndIndex":8,)"
             R"("MeterNumber":2,"SpeakerCurAssignment":4,"DoPublish":false})"}},
        AppMsgsCase{"ChannelGainsSixthIsMinus60",
             [](auto& w) { w.PublishChannelGains(kGains); },
             {"FpChannelGainDb", R"({"ChannelGain":[0,0,0,0,0,-60,0,0,0,0,0,0,0,0,0,12]})"}},
        AppMsgsCase{"ChannelGainsRanged",
             [](auto& w) { w.PublishChannelGains(kGains, 8, 16, 9, -6, true); },
             {"FpChannelGainDb",
              R"({"ChannelGain":[0,0,0,0,0,-60,0,0,0,0,0,0,0,0,0,12],"StartIndex":8,"EndIndex":16,)"
              R"("MeterNumber":9,"ChannelGainDB":-6,"DoPublish":true})"}},
        AppMsgsCase{"ChannelGainFlag",
             [](auto& w) { w.PublishChannelGainsFlag(true, -6); },
             {"FpChannelGainFlag", R"({"ChannelGainFlag":true,"ChannelGainDB":-6})"}},
        AppMsgsCase{"LoudnessCluster",
             [](auto& w) { w.PublishLoundessClusterId(-2); },
             {"FpSetLoudnessCluster", R"({"ClusterId":-2})"}},
        AppMsgsCase{"DolbyZoomPair",
             [](auto& w) { w.PublishDolbyZoomPair(3); },
             {"DolbyZoomPair", R"({"Pair":3})"}},
        AppMsgsCase{"DolbyExit", [](auto& w) { w.PublishDolbyExit(true); }, {"DolbyExit", "{}"}}),
    [](const ::testing::TestParamInfo<AppMsgsCase>& row) { return std::string(row.param.name); });

TEST_F(AppMsgsTest, PeerMessagesPassUnchanged)
{
    mWriter.PublishPeerMsgs("FpSetDolbyProgram", R"({"DeProgramSelect":1})");
    EXPECT_EQ(Next(), (std::vector<std::string>{"FpSetDolbyProgram", R"({"DeProgramSelect":1})"}));
    // Passed on whatever it holds: the relay does not read it.
    mWriter.PublishPeerMsgs("FpReqMuteSettings", "not json \" \\");
    const std::optional<FpRecordedMessage> m = mHarness.Next();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->frames, (std::vector<std::string>{"FpReqMuteSettings", "not json \" \\"}));
}

// The process has to survive the call on the unset writer for the second publish to run and
// arrive.
TEST_F(AppMsgsTest, PeerMessagesWithoutAPublisherSendNothingAndGoOn)
{
    cJsonPublishAppMsgs unset;
    unset.PublishPeerMsgs("FpReqMuteSettings", "{}");
    mWriter.PublishPeerMsgs("FpRecallLastSource", R"({"SourceType":null})");
    EXPECT_EQ(Next(), (std::vector<std::string>{"FpRecallLastSource", R"({"SourceType":null})"}));
}

TEST_F(AppMsgsTest, DocumentsWithoutAPublisherStopTheProgram)
{
    // The threadsafe style runs the test binary again for the dying statement, since a plain fork
    // would carry over only the calling thread. The death happens in that child, so the lines
    // after it still run here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cJsonPublishAppMsgs unset;
    EXPECT_DEATH(unset.PublishDolbyZoomPair(1),
                 "PublishDolbyZoomPair: called before it was set up");
    // This writer does have its publisher, so the death comes from the null array alone.
    EXPECT_DEATH(mWriter.PublishMute(nullptr), "PublishMute without mutes");
}

} // namespace
