/*
 * Checks how the meter-data subscriber turns binary frames into MeterData_s, drops short messages,
 * leaves and retakes its subscription, and keeps up with a fast publisher. The fixture binds a
 * fake publisher, runs the subscriber against it and stores each signal as a text in
 * mExchange.events, which the tests compare. Publisher, subscriber and test share one thread, so a
 * signal arrives only while a wait runs the event loop. Settle has to succeed before a test
 * publishes, or the first messages may be lost while the subscription is still on its way.
 */
#include "JsonParseMeterData.h"

#include "FpMessagingTest.h"
#include "MqNames.h"
#include "testsupport/CaptureStd.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using fptest::Ms;

namespace {

// Little-endian int16 levels as the hardware manager writes them.
std::string Levels(std::vector<int16_t> values)
{
    // Brings the list to the 16 levels of a frame; entries not given read as no signal.
    values.resize(16, kMeterNoSignal);
    std::string bytes;
    for (int16_t v : values) {
        // Shifting the unsigned value gives the two's complement bytes: -9900 is 0xD954 and goes
        // out as 54 D9.
        const uint16_t u = static_cast<uint16_t>(v);
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string Le32(uint32_t v)
{
    // Each cast keeps the low 8 bits, so 0x80000005 becomes 05 00 00 80.
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// The whole seven-frame message: topic, peak, average, phase, lock, valid
// meters, preset count.
std::vector<std::string> MeterMessage(const std::vector<int16_t>& peak,
                                      const std::vector<int16_t>& ave, uint32_t phase)
{
    // The last three frames carry fixed values, which Text does not show.
    return {"MeterData", Levels(peak), Levels(ave), Le32(phase), Le32(1), Le32(0xFFFF), Le32(3)};
}

std::string Text(const MeterData_s* md)
{
    // Two readings count as equal when these fields agree, so a field added to MeterData_s is not
    // compared until it is added here.
    std::string text = "peak";
    for (int16_t v : md->Peak)
        text += " " + std::to_string(v);
    text += " ave";
    for (int16_t v : md->Ave)
        text += " " + std::to_string(v);
    return text + " phase " + std::to_string(md->PhaseIndicator);
}

class MeterDataTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kHwmMeterDataPub));
        mSub.SetupAndRun(mqnames::kHwmMeterDataPub);
        ASSERT_TRUE(mSub.IsPolling());
        EXPECT_EQ(mSub.PollPeriodMs(), 5);
        // The reading is turned into text inside the handler, so the pointer is not kept after the
        // signal.
        QObject::connect(&mSub, &cJsonParseMeterData::sigNewMeterData, &mSub,
                         [&](MeterData_s* md) { mExchange.events.push_back(Text(md)); });
        // Must follow the connect above, because Settle waits for the marker's text to appear in
        // events.
        ASSERT_TRUE(mExchange.Settle());
    }

    // Member order matters: mExchange keeps a reference to mPub, and mSub, declared last, is
    // destroyed first, while the events its handler appends to still exist.
    fptest::cFpFakePublisher mPub;
    // The message and the text must describe the same reading, or the marker is never recognised
    // and SetUp fails.
    fptest::cMarkedExchange mExchange{mPub, MeterMessage({7777}, {7777}, 7), Text(&kMarkerData),
                                      Ms(cJsonParseMeterData::kPollMs)};
    cJsonParseMeterData mSub;

    // Static, so it is filled before a fixture's constructor makes the marker text from it.
    static const MeterData_s kMarkerData;
};

MeterData_s MarkerData()
{
    MeterData_s md;
    // Mirrors the padding that Levels gives the marker message.
    for (int i = 0; i < 16; ++i)
        md.Peak[i] = md.Ave[i] = kMeterNoSignal;
    md.Peak[0] = md.Ave[0] = 7777;
    md.PhaseIndicator = 7;
    return md;
}

const MeterData_s MeterDataTest::kMarkerData = MarkerData();

TEST_F(MeterDataTest, FramesFillPeakAverageAndPhase)
{
    MeterData_s expected;
    for (int i = 0; i < 16; ++i)
        expected.Peak[i] = expected.Ave[i] = kMeterNoSignal;
    expected.Peak[0] = -9900;
    expected.Peak[1] = 0;
    expected.Peak[2] = 600;
    // With 32767 below this covers both ends of int16; the phase has its top bit set to show that
    // it is read as unsigned.
    expected.Peak[3] = -32768;
    expected.Ave[0] = -2000;
    expected.Ave[1] = 32767;
    expected.PhaseIndicator = 0x80000005u;
    EXPECT_EQ(
        mExchange.Exchange(MeterMessage({-9900, 0, 600, -32768}, {-2000, 32767}, 0x80000005u)),
        (std::vector<std::string>{Text(&expected)}));
}

struct ShortCase
{
    const char* name;
    std::vector<std::string> frames;
};

class MeterDataRefused : public MeterDataTest, public ::testing::WithParamInterface<ShortCase>
{
};

TEST_P(MeterDataRefused, ShortOrMissingFramesAreDroppedUnread)
{
    // An empty result means the marker arrived with nothing before it. A lost marker would return
    // a text instead and fail the test.
    EXPECT_TRUE(mExchange.Exchange(GetParam().frames).empty());
}

// A full level frame is 16 times 2, or 32 bytes, so 31 cuts into the last level and 30 drops it;
// the phase needs 4 bytes and gets 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeterDataRefused,
    ::testing::Values(
        ShortCase{"PeakShort", {"MeterData", Levels({}).substr(0, 31), Levels({}), Le32(0)}},
        ShortCase{"AverageShort", {"MeterData", Levels({}), Levels({}).substr(0, 30), Le32(0)}},
        ShortCase{"PhaseShort", {"MeterData", Levels({}), Levels({}), std::string(3, '\0')}},
        ShortCase{"NoPhaseFrame", {"MeterData", Levels({}), Levels({})}},
        ShortCase{"TopicOnly", {"MeterData"}}),
    [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

TEST_F(MeterDataTest, SubscriptionIsDroppedAndRetakenOnlyWhenNeeded)
{
    EXPECT_TRUE(mSub.IsSubscribed());
    // The second call finds nothing to drop and must neither print nor change the state.
    EXPECT_EQ(testsupport::StdoutOf([&] {
                  mSub.sltUnSubscribeMeterSocket();
                  mSub.sltUnSubscribeMeterSocket();
              }),
              "");
    EXPECT_FALSE(mSub.IsSubscribed());
    // The unsubscription reaches the publisher after a moment: wait until
    // nothing arrives any more, then nothing must.
    ASSERT_TRUE(fptest::WaitWithEvents(
        [&] {
            // Each round publishes one reading and gives it 50 ms, ten poll periods; the wait ends
            // with the first round that adds no event.
            const size_t before = mExchange.events.size();
            mPub.Publish(MeterMessage({1}, {1}, 0));
            fptest::RunEventsFor(Ms(50));
            return mExchange.events.size() == before;
        },
        Ms(5000)));
    // Forgets the readings that still came through during the wait.
    mExchange.events.clear();
    for (int i = 0; i < 10; ++i) {
        mPub.Publish(MeterMessage({2}, {2}, 0));
        fptest::RunEventsFor(Ms(10));
    }
    fptest::RunEventsFor(Ms(50));
    EXPECT_TRUE(mExchange.events.empty());
    mSub.sltSubscribeToMeterSocket();
    EXPECT_TRUE(mSub.IsSubscribed());
    // Resent because the new subscription also takes a moment to reach the publisher.
    EXPECT_TRUE(fptest::ResendWithEvents([&] { mPub.Publish(MeterMessage({3}, {3}, 0)); },
                                         [&] { return !mExchange.events.empty(); }));
}

TEST_F(MeterDataTest, SecondSetupSubscribesTheNewSocket)
{
    mSub.SetupAndRun(mqnames::kHwmMeterDataPub);
    EXPECT_TRUE(mSub.IsSubscribed());
    // The new socket has to get its subscription through as well, so the exchange is settled
    // again.
    ASSERT_TRUE(mExchange.Settle());
    // Exactly one event: a reading delivered by both an old and a new socket would count as two.
    EXPECT_EQ(mExchange.Exchange(MeterMessage({-100}, {-200}, 1)).size(), 1u);
}

// A publisher that sends twice per 5 ms poll tick: each tick takes what is
// waiting, so the display stays with the newest levels instead of building a
// backlog that shows ever older ones. Publisher and display both run from
// 5 ms timers of this event loop, so a loaded machine slows both alike.
TEST_F(MeterDataTest, PublisherAtTwiceThePollRateLeavesTheDisplayCurrent)
{
    int sent = 0;
    // Message numbers start at 0, so -1 means that nothing has been shown yet.
    int shown = -1;
    QObject::connect(&mSub, &cJsonParseMeterData::sigNewMeterData, &mSub,
                     [&](MeterData_s* md) { shown = md->Peak[0]; });
    std::vector<int> lagAt; // lag after every 50 sends
    QTimer publisher;
    QObject::connect(&publisher, &QTimer::timeout, [&] {
        // Two sends per tick reach 400 after 200 ticks; the second condition stops the count
        // there.
        for (int i = 0; i < 2 && sent < 400; ++i) {
            // The first peak level carries the message number, which the handler above reads back.
            mPub.Publish(MeterMessage({static_cast<int16_t>(sent)}, {0}, 0));
            ++sent;
            // The newest number sent is sent - 1: after 50 sends with 45 last shown, the lag is 49
            // - 45 = 4.
            if (sent % 50 == 0)
                lagAt.push_back(sent - 1 - shown);
        }
    });
    publisher.start(cJsonParseMeterData::kPollMs);
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return sent == 400; }, Ms(60000)));
    publisher.stop();
    // The last number must still be shown once sending has stopped.
    ASSERT_TRUE(fptest::WaitWithEvents([&] { return shown == 399; }, Ms(60000)));
    std::string figures;
    for (int lag : lagAt)
        figures += " " + std::to_string(lag);
    std::printf("messages behind the newest after every 50 of 400 sent:%s\n", figures.c_str());
    // One figure per 50 of 400 sends makes 8; checking this first also keeps max_element from
    // reading an empty list.
    ASSERT_EQ(lagAt.size(), 8u);
    // At one message per tick half of what was sent would still wait at the
    // end; taken each tick, no backlog builds up.
    EXPECT_LT(*std::max_element(lagAt.begin(), lagAt.end()), 400 / 10);
}

} // namespace
