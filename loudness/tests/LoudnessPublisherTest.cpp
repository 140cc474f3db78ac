// The "LoudnessData" message both loudness programs publish, read by a plain
// libzmq subscriber: the topic, the eight readings of the record in the
// order of LoudnessData_t and then the program's own values, one int16 frame
// each, little-endian; 10 frames with one trailing value (the main board's),
// 12 with three (the analysis card's).

#include "LoudnessPublisher.h"
#include "MqEndpoint.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>
#include <zmq.h>

#include <string>
#include <vector>

using testsupport::cRawZmqSocket;
using testsupport::Millis;
using Frames = std::vector<std::string>;

namespace {

constexpr const char* kEndpoint = "loudness-test.ipc";

class cTestPublisher : public cLoudnessPublisher
{
public:
    bool Init(const char*) override
    {
        mpLuDataPubSocket.reset(BindMqOverIpc(kEndpoint, nullptr));
        return mpLuDataPubSocket != nullptr;
    }
};

// Little-endian bytes of an int16.
std::string Le(int16_t value)
{
    const uint16_t v = static_cast<uint16_t>(value);
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

class LoudnessPublisherTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        ASSERT_TRUE(mPub.Init(nullptr));
        ASSERT_TRUE(mSub.Connect(MqIpcEndpoint(kEndpoint)));
        ASSERT_TRUE(mSub.Subscribe(""));
    }

    // Sends until the subscriber takes a message (a new subscription takes
    // a moment to reach the publisher).
    Frames Exchange(const LoudnessData_t& data, std::initializer_list<int16_t> trailing)
    {
        Frames got;
        testsupport::ResendUntil([&] { (void)mPub.SendReadings(data, trailing); },
                                 [&] { return !(got = mSub.Recv(Millis(0))).empty(); }, Millis(5000), Millis(10));
        return got;
    }

    cTestPublisher mPub;
    cRawZmqSocket mSub{ZMQ_SUB};
};

const LoudnessData_t kRecord = {
    -231, -245, -230, -229, 57, -240, -120, -990,
};

TEST_F(LoudnessPublisherTest, OneTrailingValueMakesTenFrames)
{
    const Frames got = Exchange(kRecord, {3});
    const Frames expected = {"LoudnessData", Le(-231), Le(-245), Le(-230), Le(-229), Le(57),
                             Le(-240),       Le(-120), Le(-990), Le(3)};
    EXPECT_EQ(got, expected);
}

TEST_F(LoudnessPublisherTest, ThreeTrailingValuesMakeTwelveFrames)
{
    const Frames got = Exchange(kRecord, {1, 4, 2});
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got[0], "LoudnessData");
    EXPECT_EQ(got[8], Le(-990)) << "the record's last reading";
    EXPECT_EQ(got[9], Le(1));
    EXPECT_EQ(got[10], Le(4));
    EXPECT_EQ(got[11], Le(2));
    EXPECT_EQ(got[1], std::string("\x19\xff", 2)) << "-231 little-endian";
}

TEST_F(LoudnessPublisherTest, MoreThanEightTrailingValuesAreRefused)
{
    EXPECT_FALSE(mPub.SendReadings(kRecord, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(LoudnessPublisherTest, NothingGoesOutWithoutADataSocket)
{
    mPub.DestroySockets();
    EXPECT_FALSE(mPub.SendReadings(kRecord, {1}));
}

} // namespace
