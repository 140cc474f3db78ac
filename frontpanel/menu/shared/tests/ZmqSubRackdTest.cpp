/*
 * Checks which signals cZmqSubRackd emits for loudness configuration, command and cluster
 * messages, and what it prints for those it refuses. The fixture publishes a topic and a JSON
 * body, its slots turn every signal into a short text with a prefix such as "config:" or
 * "cluster:", and the tests compare the texts in order. The slots must be connected before Settle,
 * since the marker is recognised by the text one of them writes.
 */
#include "ZmqSubRackd.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

class RackdTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kHwmStatesIpc));
        mSub.SetupAndRun(mqnames::kHwmStatesIpc);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 50);
        // The slots capture note by value, because this local is gone once SetUp returns and they
        // run later.
        auto note = [this](const std::string& e) { mExchange.events.push_back(e); };
        QObject::connect(&mSub, &cZmqSubRackd::sigLoudnessConfig, &mSub, [note](LoudnessConfig_t* c) {
            note(std::string("config:") + c->LoudnessStandard + ":" + c->Alarm + ":" + c->Mode + ":" +
                 c->LoudnessWindow + ":" + std::to_string(c->AlarmTolerance) + ":" + std::to_string(c->ReferenceLevel) +
                 ":" + std::to_string(c->ClusterId) + ":" + std::to_string(c->LraWindow) + ":" +
                 std::to_string(c->LoudnessWindowTime) + ":" + std::to_string(c->OriginFromFp));
        });
        QObject::connect(&mSub, &cZmqSubRackd::sigLoudnessCommand, &mSub,
                         [note](int code) { note("command:" + std::to_string(code)); });
        QObject::connect(&mSub, &cZmqSubRackd::sigLoudnessCluster, &mSub, [note](LoudnessCluster_t* c) {
            note("cluster:" + std::to_string(c->ClusterId) + ":" + std::to_string(c->OriginFromFp));
        });
        QObject::connect(&mSub, &cZmqSubRackd::sigSetLoudnessCluster, &mSub, [note](int id, bool fp) {
            note("setcluster:" + std::to_string(id) + ":" + (fp ? "1" : "0"));
        });
        ASSERT_TRUE(mExchange.Settle());
    }

    std::vector<std::string> Exchange(const std::string& topic, const std::string& body, std::string* out = nullptr)
    {
        std::vector<std::string> events;
        const std::string printed = testsupport::StdoutOf([&] { events = mExchange.Exchange({topic, body}); });
        if (out != nullptr)
            *out = printed;
        return events;
    }

    fptest::cFpFakePublisher mPub;
    // OriginFromFp is true so that the marker gives exactly one event; with false it would also
    // give "cluster:99:0". Cluster 99 is kept for the marker and must not be used by a test.
    fptest::cMarkedExchange mExchange{
        mPub, {"HwmSetLoudnessCluster", R"({"ClusterId":99,"OriginFromFp":true})"}, "setcluster:99:1", Ms(50)};
    cZmqSubRackd mSub;
};

// Unlike commands and cluster messages, a configuration with OriginFromFp true is still emitted in
// full. The keys stand in another order than the slot prints them.
const char kConfig[] =
    R"({"LraWindow":9,"LoudnessStandard":"EBU R128","LoudnessWindow":"ShortTerm","ClusterId":3,)"
    R"("AlarmTolerance":2,"Alarm":"Both","ReferenceLevel":-23,"Mode":"Continuous","LoudnessWindowTime":3,)"
    R"("OriginFromFp":true})";

TEST_F(RackdTest, ConfigurationBecomesTheMenusRecord)
{
    EXPECT_EQ(Exchange("HwmSetLoudnessConfiguration", kConfig),
              (std::vector<std::string>{"config:EBU R128:Both:Continuous:ShortTerm:2:-23:3:9:3:1"}));
}

TEST_F(RackdTest, ConfigurationValuesTheRecordCannotHoldAreRefused)
{
    std::string config = kConfig;
    // 13 is the length of "ClusterId":3 with its quotes. 256 is one more than eight unsigned bits
    // can hold; the window time and range window printed with it are the unchanged 3 and 9.
    config.replace(config.find("\"ClusterId\":3"), 13, "\"ClusterId\":256");
    std::string out;
    EXPECT_TRUE(Exchange("HwmSetLoudnessConfiguration", config, &out).empty());
    EXPECT_EQ(out, "ZUZ ERROR : Loudness configuration out of range: cluster 256, window time 3, range window 9.\n");
}

TEST_F(RackdTest, CommandsByExactTextAndNotFromThePanel)
{
    // Code 0 is both the answer to "Play" and the fallback for text that matches no command:
    // "Restart" and the lower-case "start" give 0, while "Start" gives 4.
    const struct {
        const char* command;
        const char* code;
    } rows[] = {{"Start", "4"}, {"Play", "0"}, {"Pause", "1"}, {"Stop", "2"}, {"Reset", "3"}, {"Restart", "0"},
                {"start", "0"}};
    for (const auto& row : rows)
        EXPECT_EQ(Exchange("HwmLoudnessCmd", std::string(R"({"Command":")") + row.command + "\"}"),
                  (std::vector<std::string>{std::string("command:") + row.code}))
            << row.command;
    EXPECT_TRUE(Exchange("HwmLoudnessCmd", R"({"Command":"Stop","OriginFromFp":true})").empty());
    // A command that is not a string gives no event, not the fallback code 0.
    EXPECT_TRUE(Exchange("HwmLoudnessCmd", R"({"Command":2})").empty());
}

TEST_F(RackdTest, ClusterFromThePanelOnlySetsTheCluster)
{
    // The order counts: sigLoudnessCluster comes before sigSetLoudnessCluster. With OriginFromFp
    // true only the second is emitted.
    EXPECT_EQ(Exchange("HwmSetLoudnessCluster", R"({"ClusterId":4,"OriginFromFp":false})"),
              (std::vector<std::string>{"cluster:4:0", "setcluster:4:0"}));
    EXPECT_EQ(Exchange("HwmSetLoudnessCluster", R"({"ClusterId":5,"OriginFromFp":true})"),
              (std::vector<std::string>{"setcluster:5:1"}));
    EXPECT_TRUE(Exchange("HwmSetLoudnessCluster", R"({"ClusterId":-1})").empty());
}

TEST_F(RackdTest, OtherTopicsAreReported)
{
    std::string out;
    EXPECT_TRUE(Exchange("HwmLoudnessCmdX", "{}", &out).empty());
    EXPECT_EQ(out, "ZUZ ERROR : JsonParseRackd received an unhandled topic: HwmLoudnessCmdX\n");
}

} // namespace
