/*
 * Runs the heartbeat singleton against a raw ZMQ PULL socket that plays the monitor, and checks
 * the JSON of a beat, the frames sent, the log lines and the reading of commands. Tests that look
 * at the wire bind the PULL socket, connect, prepare the JSON and then send, because a beat is
 * refused until the instance is both connected and prepared. The fixture takes the singleton
 * before each of its tests and resets the registry after it, so no connection or prepared beat
 * passes from one test to the next. The tests outside the fixture clean up for themselves.
 */
#include "HeartBeater.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"

#include <zmq.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using testsupport::cLogCapture;
using testsupport::cRawZmqSocket;
using testsupport::Millis;
using Frames = std::vector<std::string>;

namespace {

class HeartBeaterTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        mHb = cHeartBeater::GetInstance();
        ASSERT_NE(mHb, nullptr);
    }
    void TearDown() override
    {
        // Deletes the heartbeat and the Logger it created; mHb dangles from here on.
        SingletonRegistry::ResetAll();
    }

    // Owned by the singleton, so the fixture must not delete it.
    cHeartBeater* mHb = nullptr;
};

TEST_F(HeartBeaterTest, BeatJsonIsCompactWithMembersInOrder)
{
    ASSERT_TRUE(mHb->SetHeartBeatJson("Rackd", "1.2.3", PS_PROCESSING));
    EXPECT_TRUE(mHb->IsValidHeartBeatJson());
    EXPECT_STREQ(mHb->GetHeartBeatJson(), "{\"HbKey\":\"Rackd\",\"Version\":\"1.2.3\",\"State\":1}");
    // A second call replaces the whole text. The quote inside the key must come out escaped, and
    // an empty version stays empty.
    ASSERT_TRUE(mHb->SetHeartBeatJson("Loudd\"2", "", PS_ERROR));
    EXPECT_STREQ(mHb->GetHeartBeatJson(), "{\"HbKey\":\"Loudd\\\"2\",\"Version\":\"\",\"State\":5}");
}

TEST_F(HeartBeaterTest, NullVersionBecomesUnknownWithOneWarning)
{
    cLogCapture sink;
    ASSERT_TRUE(mHb->SetHeartBeatJson("Cardd", nullptr, PS_PROCESSING));
    EXPECT_STREQ(mHb->GetHeartBeatJson(),
                 "{\"HbKey\":\"Cardd\",\"Version\":\"Unknown\",\"State\":1}");
    // An empty version counts as given: it adds no warning, so the single message checked below
    // comes from the null version above.
    ASSERT_TRUE(mHb->SetHeartBeatJson("Cardd", "", PS_PROCESSING));
    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("|WARN|HeartBeater.cpp|"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("|\"HB Version not set by this process.!\""), std::string::npos);
}

TEST_F(HeartBeaterTest, LongKeyIsCutAt510CharactersAndStaysPrepared)
{
    const std::string key(600, 'k');
    ASSERT_TRUE(mHb->SetHeartBeatJson(key.c_str(), "1", PS_PROCESSING));
    EXPECT_TRUE(mHb->IsValidHeartBeatJson());
    // The whole text would be 636 characters: 10 before the key, 600 of key and 26 after it. Cut
    // at 510 it keeps 500 of the k's and loses the closing quote and brace, so being prepared does
    // not mean that the text is complete JSON.
    const std::string full = "{\"HbKey\":\"" + key + "\",\"Version\":\"1\",\"State\":1}";
    EXPECT_EQ(std::string(mHb->GetHeartBeatJson()), full.substr(0, 510));
}

TEST_F(HeartBeaterTest, NullKeyUnpreparesAndNothingIsSent)
{
    cRawZmqSocket pull(ZMQ_PULL);
    ASSERT_TRUE(pull.Bind(MqIpcEndpoint(mqnames::kHbMonPull)));
    ASSERT_TRUE(mHb->ConnectMqOverIpc());
    ASSERT_TRUE(mHb->SetHeartBeatJson("Rackd", "1", PS_PROCESSING));
    // A failed call also discards the beat prepared just before; the old text must not go out
    // under a failed update.
    EXPECT_FALSE(mHb->SetHeartBeatJson(nullptr, "1", PS_PROCESSING));
    EXPECT_FALSE(mHb->IsValidHeartBeatJson());
    EXPECT_FALSE(mHb->SendBeat());
    mHb->RequestRepub(); // not prepared: nothing
    mHb->SendRebootCommand();
    // PUSH keeps order: the command is the first thing the monitor gets.
    EXPECT_EQ(pull.Recv(Millis(5000)), (Frames{"HbFwdAppCmd", "{\"Command\":9}"}));
    // Nothing may follow the command: a beat or republish request queued by mistake would show up
    // here or in its place above. Commands need only the connection, not a prepared beat.
    EXPECT_TRUE(pull.Recv(Millis(50)).empty());
}

TEST_F(HeartBeaterTest, BeatRepublishRequestAndCommandsReachTheMonitor)
{
    cRawZmqSocket pull(ZMQ_PULL);
    ASSERT_TRUE(pull.Bind(MqIpcEndpoint(mqnames::kHbMonPull)));
    EXPECT_FALSE(mHb->SendBeat()); // not connected
    ASSERT_TRUE(mHb->ConnectMqOverIpc());
    EXPECT_TRUE(mHb->IsConnected());
    mHb->RequestRepub(); // no beat prepared yet: nothing
    ASSERT_TRUE(mHb->SetHeartBeatJson("Rackd", "2.0.1", PS_PROCESSING));
    ASSERT_TRUE(mHb->SendBeat());
    mHb->RequestRepub();
    mHb->SendSwUpgradeCommand();
    mHb->SendRebootCommand();
    // The beat comes first, which proves that the early SendBeat and RequestRepub left nothing
    // queued for later.
    EXPECT_EQ(pull.Recv(Millis(5000)),
              (Frames{"HbProc", "{\"HbKey\":\"Rackd\",\"Version\":\"2.0.1\",\"State\":1}"}));
    // The republish request is a lone topic frame without a body.
    EXPECT_EQ(pull.Recv(Millis(5000)), (Frames{"HbReqRepubSysStatus"}));
    EXPECT_EQ(pull.Recv(Millis(5000)), (Frames{"HbFwdAppCmd", "{\"Command\":100}"}));
    EXPECT_EQ(pull.Recv(Millis(5000)), (Frames{"HbFwdAppCmd", "{\"Command\":9}"}));
}

TEST_F(HeartBeaterTest, SecondConnectIsRefusedAndFirstSocketStays)
{
    cLogCapture sink;
    cRawZmqSocket pull(ZMQ_PULL);
    ASSERT_TRUE(pull.Bind(MqIpcEndpoint(mqnames::kHbMonPull)));
    ASSERT_TRUE(mHb->ConnectMqOverIpc());
    EXPECT_FALSE(mHb->ConnectMqOverIpc());
    EXPECT_FALSE(mHb->ConnectMqOverTcp("127.0.0.1"));
    ASSERT_TRUE(mHb->SetHeartBeatJson("Rackd", "1", PS_PROCESSING));
    ASSERT_TRUE(mHb->SendBeat());
    // The beat still arrives after two refused connects, so the first socket was neither closed
    // nor replaced.
    EXPECT_EQ(pull.Recv(Millis(5000)).size(), 2u);
    const std::string ipc = MqIpcEndpoint(mqnames::kHbMonPull);
    EXPECT_EQ(sink.Count("|ERROR|HeartBeater.cpp|"), 2u);
    EXPECT_EQ(sink.Count("|\"Seems this instance already connected to " + ipc + "\""), 1u);
    // The error names the endpoint just asked for, not the one in use: the live connection is the
    // IPC one.
    EXPECT_EQ(sink.Count("|\"Seems this instance already connected to tcp://127.0.0.1:10000\""),
              1u);
}

TEST_F(HeartBeaterTest, TcpBeatReachesMonitorOnPort10000)
{
    // Port 10000 is fixed; a loopback address of our own keeps parallel runs
    // apart.
    std::random_device rd;
    const std::string address = "127.77." + std::to_string(rd() % 250 + 1) + "." +
                                std::to_string(rd() % 250 + 1);
    cRawZmqSocket pull(ZMQ_PULL);
    if (!pull.Bind(MqTcpEndpoint(address.c_str(), mqnames::kHbMonPullPort)))
        GTEST_SKIP() << "cannot bind " << address << ":10000";
    ASSERT_TRUE(mHb->ConnectMqOverTcp(address.c_str()));
    ASSERT_TRUE(mHb->SetHeartBeatJson("Cardd", "3", PS_PROCESSING));
    ASSERT_TRUE(mHb->SendBeat());
    EXPECT_EQ(pull.Recv(Millis(5000)), (Frames{"HbProc", mHb->GetHeartBeatJson()}));
}

TEST_F(HeartBeaterTest, TcpWithoutAddressConnectsToLocalhost)
{
    // The line looked for is logged at Info. The class keeps a level of its own, set by a static
    // call rather than on the instance, so both are raised here and put back at the end.
    Logger::GetInstance()->SetLogLevel(MsgLevel_Info);
    cHeartBeater::SetLogLevel(MsgLevel_Info);
    cLogCapture sink;
    // Succeeds with nobody listening, since ZMQ makes the connection in the background.
    ASSERT_TRUE(mHb->ConnectMqOverTcp(nullptr));
    EXPECT_EQ(sink.Count("|INFO|HeartBeater.cpp|"), 1u);
    EXPECT_EQ(sink.Count("|\"Connected to tcp://127.0.0.1:10000\""), 1u);
    Logger::GetInstance()->SetLogLevel(MsgLevel_Warn);
    cHeartBeater::SetLogLevel(MsgLevel_Warn);
}

TEST_F(HeartBeaterTest, AbsentMonitorNeverBlocksTheProgram)
{
    ASSERT_TRUE(mHb->ConnectMqOverIpc()); // nobody binds
    ASSERT_TRUE(mHb->SetHeartBeatJson("Rackd", "1", PS_PROCESSING));
    const auto start = std::chrono::steady_clock::now();
    int refused = 0;
    // With no peer the beats pile up in the socket's queue; once it is full, SendBeat must return
    // false at once instead of waiting for room.
    for (int i = 0; i < 3000; ++i)
        refused += mHb->SendBeat() ? 0 : 1;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(refused, 0) << "the queue never filled";
    // A blocking send would wait for ever; the bound only has to tell that
    // from a slow, loaded machine.
    EXPECT_LT(took, std::chrono::seconds(20));
}

TEST_F(HeartBeaterTest, RepubFlagIsKept)
{
    EXPECT_FALSE(mHb->IsSysStatusRepubRequired());
    mHb->SetSysStatusRepubRequired(true);
    EXPECT_TRUE(mHb->IsSysStatusRepubRequired());
}

TEST(HeartBeaterSingleton, DeleteInstanceIsSafeTwiceAndGetInstanceRecreates)
{
    cHeartBeater* first = cHeartBeater::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cHeartBeater::GetInstance(), first);
    cHeartBeater::DeleteInstance();
    // Existing() only looks, whereas GetInstance() would create a new object and hide a failed
    // delete.
    EXPECT_EQ(cSingleton<cHeartBeater>::Existing(), nullptr);
    cHeartBeater::DeleteInstance();
    cHeartBeater* second = cHeartBeater::GetInstance();
    // Not compared with the first pointer, as the allocator may hand out the same address again.
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsValidHeartBeatJson());
    EXPECT_FALSE(second->IsConnected());
    cHeartBeater::DeleteInstance();
}

// A document and the result expected for it; -1 means that no command was read.
struct CommandCase
{
    const char* json;
    int command;
};

class ParseAppCommand : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(ParseAppCommand, ReadsIntegerCommandOnly)
{
    EXPECT_EQ(cHeartBeater::ParseAppCommand(GetParam().json), GetParam().command)
        << (GetParam().json ? GetParam().json : "(null)");
}

// A negative integer is accepted, and other members are passed over. Strings, 9.0, true, a wrongly
// cased name and an unclosed object all give -1. 4294967296 is 2^32, which would become 0 if it
// were cut to 32 bits, so it must be refused rather than narrowed.
INSTANTIATE_TEST_SUITE_P(
    Documents, ParseAppCommand,
    ::testing::Values(CommandCase{"{\"Command\":9}", 9}, CommandCase{"{\"Command\":100}", 100},
                      CommandCase{"{\"Other\":1,\"Command\":-3}", -3},
                      CommandCase{"{\"Command\":\"9\"}", -1}, CommandCase{"{\"Command\":9.0}", -1},
                      CommandCase{"{\"Command\":true}", -1},
                      CommandCase{"{\"Command\":4294967296}", -1}, CommandCase{"[9]", -1},
                      CommandCase{"{\"command\":9}", -1}, CommandCase{"{}", -1},
                      CommandCase{"{\"Command\":9", -1}, CommandCase{"", -1},
                      CommandCase{"9", -1}, CommandCase{nullptr, -1}));

TEST(HeartBeaterSingleton, OneResetDeletesTheHeartbeatAndTheLoggerItUses)
{
    ASSERT_NE(cHeartBeater::GetInstance(), nullptr);
    ASSERT_NE(cSingleton<Logger>::Existing(), nullptr) << "the heartbeat logs through the Logger";
    SingletonRegistry::ResetAll();
    EXPECT_EQ(cSingleton<cHeartBeater>::Existing(), nullptr);
    EXPECT_EQ(cSingleton<Logger>::Existing(), nullptr);
    // Zero also shows that no further singleton is left registered.
    EXPECT_EQ(SingletonRegistry::Count(), 0);
}

} // namespace
