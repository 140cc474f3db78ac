// The status socket: StreamConnStatus in both publishers' forms and the
// viewer's text passed on as StreamCmdStatus, read by a plain libzmq
// subscriber; nothing is sent once the socket is gone.

#include "StatusPublisher.h"

#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"

#include <zmq.h>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Runs a status publisher and a plain subscriber in one process, joined by an ipc socket under the
// test's run root. SetUp binds, connects and subscribes; a test's first message goes through
// Exchange, which repeats it until one arrives, and later messages are sent once and read
// directly.
class StatusPublisherTest : public cRunRootTest
{
protected:
    // Sends until the subscriber has a message, then returns its frames.
    std::vector<std::string> Exchange(const std::function<bool()>& send)
    {
        std::vector<std::string> frames;
        // A ZeroMQ publisher drops what it sends before the subscription has reached it, so a
        // single send could be lost. If nothing arrives, the frames stay empty and the caller's
        // size check fails before it indexes them.
        ResendUntil([&] { send(); },
                    [&] {
                        frames = mSub.Recv(Millis(20));
                        return !frames.empty();
                    },
                    Millis(10000));
        return frames;
    }

    void SetUp() override
    {
        cRunRootTest::SetUp();
        ASSERT_TRUE(mPublisher.BindIpc("StatusPublisherTest.ipc"));
        ASSERT_TRUE(mSub.Connect(MqIpcEndpoint("StatusPublisherTest.ipc")));
        // The empty prefix matches every topic; without a subscription a SUB socket receives
        // nothing.
        ASSERT_TRUE(mSub.Subscribe(""));
    }

    std::vector<std::string> mLines;
    // Declared after mLines, so it is destroyed first and its callback never outlives the vector.
    cStatusPublisher mPublisher{[this](const std::string& line) { mLines.push_back(line); }};
    cRawZmqSocket mSub{ZMQ_SUB};
};

TEST_F(StatusPublisherTest, ConnectionStatusInBothForms)
{
    auto frames = Exchange([&] { return mPublisher.SendCardConnStatus(1, "media.example", 443, false); });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "StreamConnStatus");
    EXPECT_EQ(frames[1], R"({"ID":"1","Host":"media.example","Port":443,"ConnStatus":0})");
    // One send is enough here: Exchange has shown that the subscription is in place.
    ASSERT_TRUE(mPublisher.SendBoardConnStatus("C7_U1_1_astream", "", 443, true));
    frames = mSub.Recv(Millis(5000));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], R"({"StreamId":"C7_U1_1_astream","Host":"","Port":443,"ConnStatus":1})");
}

TEST_F(StatusPublisherTest, TheViewersTextPassesUnchangedUpTo2047Bytes)
{
    // Quotes and a control byte would come back escaped if the text were encoded as JSON again.
    const std::string text = "{\"any\":\"thing\"} not even JSON \x01";
    auto frames = Exchange([&] { return mPublisher.SendCmdStatus(text); });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "StreamCmdStatus");
    EXPECT_EQ(frames[1], text);
    ASSERT_TRUE(mPublisher.SendCmdStatus(std::string(2047, 'a')));
    EXPECT_EQ(mSub.Recv(Millis(5000)).at(1).size(), 2047u);
    // Of 3000 bytes the first 2047 arrive; the rest is cut off and the send still reports success.
    ASSERT_TRUE(mPublisher.SendCmdStatus(std::string(3000, 'b')));
    EXPECT_EQ(mSub.Recv(Millis(5000)).at(1), std::string(2047, 'b'));
}

TEST_F(StatusPublisherTest, NothingIsSentWithoutASocket)
{
    mPublisher.Destroy();
    EXPECT_FALSE(mPublisher.Bound());
    EXPECT_FALSE(mPublisher.SendCardConnStatus(1, "h", 443, true));
    EXPECT_FALSE(mPublisher.SendCmdStatus("x"));
    // Nothing was sent before Destroy, so any message here would come from the two refused calls.
    EXPECT_TRUE(mSub.Recv(Millis(100)).empty());
}

} // namespace
