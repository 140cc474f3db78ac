/*
 * Drives the fake monitor from the side of a program, over raw czmq sockets instead of any client
 * wrapper. Messages travel both ways: a PUSH socket feeds the monitor, which records what arrives,
 * and a SUB socket reads what the monitor publishes. Start must come before publishing. Since
 * delivery is asynchronous, the tests poll with deadlines instead of expecting a message at once.
 */
#include "testsupport/FakeHbMon.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <czmq.h>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class FakeHbMonTest : public cRunRootTest
{
protected:
    void TearDown() override
    {
        // zsock_destroy accepts a pointer that is still null, so a test may connect one socket,
        // both or none.
        zsock_destroy(&mPush);
        zsock_destroy(&mSub);
    }

    // A program's heartbeat socket, raw.
    void ConnectPush(const std::string& endpoint)
    {
        mPush = zsock_new_push(nullptr);
        ASSERT_EQ(zsock_connect(mPush, "%s", endpoint.c_str()), 0);
    }

    // A program's subscription to the monitor.
    void ConnectSub(const std::string& endpoint)
    {
        // ZeroMQ matches subscriptions by prefix, so "Hb" lets through both HbAppCmd and
        // HbSysStatusEvent.
        mSub = zsock_new_sub(nullptr, "Hb");
        ASSERT_EQ(zsock_connect(mSub, "%s", endpoint.c_str()), 0);
        // The 20 ms timeout turns a receive into a short poll, which gives ReceiveAfter the chance
        // to publish again between attempts.
        zsock_set_rcvtimeo(mSub, 20);
    }

    // Receives topic and body when a message is there.
    bool Receive(std::string& topic, std::string& body)
    {
        char* t = nullptr;
        char* b = nullptr;
        // A negative result means that nothing arrived in time; topic and body then keep their old
        // values.
        if (zstr_recvx(mSub, &t, &b, nullptr) < 0)
            return false;
        // A message with fewer than two frames leaves the later pointers null, which would be
        // invalid input for std::string.
        topic = t ? t : "";
        body = b ? b : "";
        zstr_free(&t);
        zstr_free(&b);
        return true;
    }

    // Publishes with `publish` until the subscription has a message.
    bool ReceiveAfter(const std::function<void()>& publish, std::string& topic, std::string& body)
    {
        // A PUB socket drops messages for a subscription that has not reached it yet, so a single
        // publish right after connecting could be lost.
        return ResendUntil(publish, [&] { return Receive(topic, body); }, Millis(5000));
    }

    cFakeHbMon mMon;
    zsock_t* mPush = nullptr;
    zsock_t* mSub = nullptr;
};

TEST_F(FakeHbMonTest, RecordsBeatsRepublishRequestsAndForwardedCommands)
{
    ASSERT_TRUE(mMon.Start()) << mMon.Error();
    ConnectPush(MqIpcEndpoint(mqnames::kHbMonPull));
    zstr_sendx(mPush, "HbProc", R"({"HbKey":"Rackd","Version":"2.1","State":1})", nullptr);
    zstr_send(mPush, "HbReqRepubSysStatus");
    zstr_sendx(mPush, "HbFwdAppCmd", R"({"Command":9})", nullptr);
    zstr_sendx(mPush, "HbProc", R"({"HbKey":"Rackd","Version":"2.1","State":1})", nullptr);

    auto beat = mMon.WaitForBeat("Rackd", Millis(5000));
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->version, "2.1");
    EXPECT_EQ(beat->state, 1);
    // The first heartbeat alone satisfies WaitForBeat, so the other three messages may still be
    // under way. Indexing into the list needs all four.
    ASSERT_TRUE(WaitUntil([&] { return mMon.Messages().size() == 4; }, Millis(5000)));
    auto messages = mMon.Messages();
    EXPECT_TRUE(messages[1].IsRepubRequest());
    EXPECT_EQ(messages[1].frames.size(), 1u);
    EXPECT_TRUE(messages[2].commandValid);
    EXPECT_EQ(messages[2].command, 9);
    EXPECT_EQ(mMon.CountBeats("Rackd"), 2u);
    EXPECT_EQ(mMon.CountBeats("Loudd"), 0u);
}

TEST_F(FakeHbMonTest, PublishesAppCommandsAndSystemStatus)
{
    ASSERT_TRUE(mMon.Start());
    ConnectSub(MqIpcEndpoint(mqnames::kHbMonPub));
    std::string topic, body;
    ASSERT_TRUE(ReceiveAfter([&] { mMon.PublishAppCmd(100); }, topic, body));
    EXPECT_EQ(topic, "HbAppCmd");
    EXPECT_EQ(body, R"({"Command":100})");

    ASSERT_TRUE(mMon.PublishSysStatus("Okay", "Processing"));
    // ReceiveAfter may have published the command several times. Copies still queued are received
    // and skipped here until the status topic comes up.
    ASSERT_TRUE(WaitUntil([&] { return Receive(topic, body) && topic == "HbSysStatusEvent"; },
                          Millis(5000)));
    EXPECT_EQ(body, R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Processing"}})");

    ASSERT_TRUE(mMon.PublishSysStatus("Booting"));
    ASSERT_TRUE(WaitUntil([&] { return Receive(topic, body) && topic == "HbSysStatusEvent"; },
                          Millis(5000)));
    EXPECT_EQ(body, R"({"SystemStatus":"Booting"})");
}

TEST_F(FakeHbMonTest, ServesTheOptionCardOverTcp)
{
    UNIT_REQUIRE_SANDBOX();
    cFakeHbMon::Options options;
    options.tcpAddress = mqnames::kMainBoardAddress;
    ASSERT_TRUE(mMon.Start(options)) << mMon.Error();
    ConnectPush(MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHbMonPullPort));
    ConnectSub(MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHbMonPubPort));
    zstr_sendx(mPush, "HbProc", R"({"HbKey":"Cardd","Version":"Unknown","State":1})", nullptr);
    EXPECT_TRUE(mMon.WaitForBeat("Cardd", Millis(5000)));
    std::string topic, body;
    ASSERT_TRUE(ReceiveAfter([&] { mMon.PublishAppCmd(9); }, topic, body));
    EXPECT_EQ(body, R"({"Command":9})");
}

TEST_F(FakeHbMonTest, PublishingBeforeStartFails)
{
    EXPECT_FALSE(mMon.PublishAppCmd(9));
}

} // namespace
