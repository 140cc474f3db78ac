/*
 * Drives cZmqSubHwStatus through a local IPC endpoint and checks which Qt signals a published
 * message gives. The fixture binds a fake publisher, starts the subscriber on the same endpoint
 * and turns the connected signals into texts appended to mExchange.events. A test hands over the
 * frames of one message and compares the returned texts, so their order and number count as well
 * as their content. The table covers the conversion of documents; the single tests cover refused
 * messages, a repeated setup and the poll period.
 */
#include "ZmqSubHwStatus.h"

#include "FpFakePublisher.h"
#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

// What the subscriber emitted, in order, as texts ("video:1", "sdi:...").
class HwStatusTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kHwmStatesIpc));
        mSub.SetupAndRun(mqnames::kHwmStatesIpc);
        ASSERT_TRUE(mSub.IsPolling());
        // The handlers capture this reference; it is bound to a member of the fixture, so they can
        // go on writing through it after SetUp has returned.
        auto& events = mExchange.events;
        QObject::connect(&mSub, &cZmqSubHwStatus::sigVideoEnabled, &mSub, [&](bool on) {
            events.push_back(std::string("video:") + (on ? "1" : "0"));
        });
        QObject::connect(&mSub, &cZmqSubHwStatus::sigSDIStatus, &mSub,
                         [&](const char* text) { events.push_back(std::string("sdi:") + text); });
        QObject::connect(&mSub, &cZmqSubHwStatus::sigVolume, &mSub, [&](int percent, int value) {
            events.push_back("volume:" + std::to_string(percent) + "," + std::to_string(value));
        });
        QObject::connect(&mSub, &cZmqSubHwStatus::sigBalance, &mSub, [&](int left, int right) {
            events.push_back("balance:" + std::to_string(left) + "," + std::to_string(right));
        });
        QObject::connect(&mSub, &cZmqSubHwStatus::sigBalanceValue, &mSub, [&](int left, int right) {
            events.push_back("balancevalue:" + std::to_string(left) + "," + std::to_string(right));
        });
        // Comes after the connections: the marker is recognised by its text, and only the
        // sigVolume handler above produces that text.
        ASSERT_TRUE(mExchange.Settle());
    }

    std::vector<std::string> Exchange(const std::vector<std::string>& frames)
    {
        return mExchange.Exchange(frames);
    }

    fptest::cFpFakePublisher mPub;
    // The marker message and the text it gives: 100 hundredths are 1 percent and Value is 1, hence
    // "volume:1,1". A new case must not expect that same text, or it could not be told from the
    // marker.
    fptest::cMarkedExchange mExchange{
        mPub,
        {"HwmVolume", R"({"Value":1,"ValueInPrcnt":100,"Mute":false})"},
        "volume:1,1",
        Ms(cZmqSubHwStatus::kPollMs)};
    // Declared last and so destroyed first: its connections end while the events list they write
    // to still exists.
    cZmqSubHwStatus mSub;
};

struct HwStatusCase
{
    const char* name;
    const char* topic;
    const char* document;
    std::vector<std::string> events;
};

class HwStatusConversions : public HwStatusTest, public ::testing::WithParamInterface<HwStatusCase>
{
};

TEST_P(HwStatusConversions, DocumentGivesSignals)
{
    const HwStatusCase& c = GetParam();
    EXPECT_EQ(Exchange({c.topic, c.document}), c.events);
}

// Joins adjacent string literals into one document, so the argument must itself be a literal. It
// is either empty or starts with a comma, because the fixed part ends after a complete field and
// leaves the object open for the closing brace.
#define SDI(extra)                                                                                        \
    R"({"EncodedStatus":5,"Slot":0,"Status":1,"Type":2,"IsVideoEnabled":true,"ClkSrcLockStatus":1)" extra \
    "}"

// Percentages arrive in hundredths and are cut, not rounded: 199 gives 1. For the balance the
// right side is 100 less the cut left side, so 4995 gives 49 and 51, which always add up to 100.
// HdrStatus 1 to 4 puts a prefix before the status text; 5 or no value leaves the text bare. A
// document lacking a required field, such as Mute, gives no signal at all. The row names become
// test names, so they must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, HwStatusConversions,
    ::testing::Values(
        HwStatusCase{
            "Unlocked",
            "HwmSignalStatus",
            R"({"EncodedStatus":5,"Slot":0,"Status":1,"Type":2,"IsVideoEnabled":false,"ClkSrcLockStatus":0})",
            {"video:0", "sdi:Signal Unlocked."}},
        HwStatusCase{
            "LockedNoStatusWord",
            "HwmSignalStatus",
            R"({"EncodedStatus":0,"Slot":0,"Status":1,"Type":2,"IsVideoEnabled":true,"ClkSrcLockStatus":1})",
            {"video:1", "sdi:Signal Locked."}},
        HwStatusCase{"NoHdr",
             "HwmSignalStatus",
             SDI(R"(,"SignalStatusStr":"1080i50")"),
             {"video:1", "sdi:1080i50"}},
        HwStatusCase{"Hlg",
             "HwmSignalStatus",
             SDI(R"(,"HdrStatus":1,"SignalStatusStr":"1080p50")"),
             {"video:1", "sdi:HLG/1080p50"}},
        HwStatusCase{"Hdr10",
             "HwmSignalStatus",
             SDI(R"(,"HdrStatus":2,"SignalStatusStr":"2160p50")"),
             {"video:1", "sdi:HDR10/2160p50"}},
        HwStatusCase{"Hdr10Plus",
             "HwmSignalStatus",
             SDI(R"(,"HdrStatus":3,"SignalStatusStr":"2160p50")"),
             {"video:1", "sdi:HDR10+/2160p50"}},
        HwStatusCase{"DolbyVision",
             "HwmSignalStatus",
             SDI(R"(,"HdrStatus":4,"SignalStatusStr":"2160p50")"),
             {"video:1", "sdi:DOLBY_VISION/2160p50"}},
        HwStatusCase{"OtherHdrValue",
             "HwmSignalStatus",
             SDI(R"(,"HdrStatus":5,"SignalStatusStr":"720p60")"),
             {"video:1", "sdi:720p60"}},
        HwStatusCase{"NoStatusText", "HwmSignalStatus", SDI(""), {"video:1", "sdi:Signal Unlocked"}},
        HwStatusCase{"LockStatusMissing",
             "HwmSignalStatus",
             R"({"EncodedStatus":5,"Slot":0,"Status":1,"Type":2,"IsVideoEnabled":true})",
             {}},
        HwStatusCase{"SignalNotJson", "HwmSignalStatus", "locked", {}},
        HwStatusCase{"VolumePercentTruncated",
             "HwmVolume",
             R"({"Value":300,"ValueInPrcnt":199,"Mute":false})",
             {"volume:1,300"}},
        HwStatusCase{"VolumeFull",
             "HwmVolume",
             R"({"Value":1023,"ValueInPrcnt":10000,"Mute":true})",
             {"volume:100,1023"}},
        HwStatusCase{"VolumeWithoutMute", "HwmVolume", R"({"Value":300,"ValueInPrcnt":199})", {}},
        HwStatusCase{"BalanceMiddle",
             "HwmBalance",
             R"({"Value":511,"ValueInPrcntForLeft":4995})",
             {"balance:49,51"}},
        HwStatusCase{"BalanceLeft",
             "HwmBalance",
             R"({"Value":0,"ValueInPrcntForLeft":10000})",
             {"balance:100,0"}},
        HwStatusCase{"BalanceNoShow",
             "HwmBalanceNoShow",
             R"({"Value":0,"ValueInPrcntForLeft":2550})",
             {"balancevalue:25,75"}},
        HwStatusCase{"BalanceIncomplete", "HwmBalance", R"({"Value":0})", {}}),
    [](const ::testing::TestParamInfo<HwStatusCase>& row) { return std::string(row.param.name); });

// ZeroMQ subscriptions match by prefix, so "HwmVolumeX" passes the one for "HwmVolume" and has to
// be turned away by the subscriber's own comparison of the topic.
TEST_F(HwStatusTest, TopicThatOnlyBeginsWithASubscriptionIsReported)
{
    std::vector<std::string> events;
    const std::string out = testsupport::StdoutOf([&] { events = Exchange({"HwmVolumeX", "{}"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Hardware Status - Unhandled topic: HwmVolumeX\n");
}

TEST_F(HwStatusTest, MessageWithoutDataFrameIsReported)
{
    std::vector<std::string> events;
    const std::string out = testsupport::StdoutOf([&] { events = Exchange({"HwmVolume"}); });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(out, "ZUZ ERROR : Rackd Status message returned null elements.\n");
}

TEST_F(HwStatusTest, SecondSetupDeliversEachMessageOnce)
{
    mSub.SetupAndRun(mqnames::kHwmStatesIpc);
    // A message published before the subscription is in place is lost, so the exchange settles
    // again after the second setup.
    ASSERT_TRUE(mExchange.Settle());
    EXPECT_EQ(Exchange({"HwmBalance", R"({"Value":511,"ValueInPrcntForLeft":4995})"}),
              (std::vector<std::string>{"balance:49,51"}));
}

TEST_F(HwStatusTest, PollsEvery50Ms)
{
    EXPECT_EQ(mSub.PollPeriodMs(), 50);
}

} // namespace
