#include "MqReactor.h"

#include "MqEndpoint.h"
#include "MqLoop.h"
#include "MqPubHandler.h"
#include "MqSignals.h"
#include "testsupport/FreePort.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RawZmtpSubscriber.h"
#include "testsupport/RunRootTest.h"

#include <czmq.h>
#include <zmq.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testsupport::FreeTcpPort;
using testsupport::cLogCapture;
using testsupport::cRawZmqSocket;

namespace {

class TestReactor : public MqReactor
{
public:
    TestReactor() = default;
    ~TestReactor() override = default;
};

struct Received
{
    std::string topic;
    std::optional<std::string> data;
    std::vector<std::string> binaryFrames;
};

// The readers are plain functions: they reach the test through this state.
struct LoopState
{
    std::vector<Received> received;
    // Result of the reader for the n-th message (default -1: end the loop).
    std::function<int(const Received&, size_t)> verdict;
    // Sent from the drive timer on every tick, from inside the loop.
    std::function<void()> tick;
    bool timedOut = false;
};
LoopState* gState = nullptr;

int StringReader(const char* topic, const char* data)
{
    Received r{topic, data ? std::optional<std::string>(data) : std::nullopt, {}};
    gState->received.push_back(r);
    return gState->verdict ? gState->verdict(r, gState->received.size()) : -1;
}

int BinaryReader(const char* topic, const MqFrames& rest)
{
    Received r{topic, std::nullopt, {}};
    for (size_t i = 0; i < rest.Count(); ++i)
        r.binaryFrames.push_back(rest.Bytes(i));
    gState->received.push_back(r);
    return gState->verdict ? gState->verdict(r, gState->received.size()) : -1;
}

int DriveTimer(zloop_t*, int, void*)
{
    if (gState->tick)
        gState->tick();
    return 0;
}

int DeadlineTimer(zloop_t*, int, void*)
{
    gState->timedOut = true;
    return -1;
}

// Rows of a topic table.
template <size_t N>
struct Topics
{
    char rows[N][kMqTopicRowSize] = {};
    explicit Topics(const std::vector<std::string>& texts)
    {
        for (size_t i = 0; i < N && i < texts.size(); ++i)
            snprintf(rows[i], kMqTopicRowSize, "%s", texts[i].c_str());
    }
};

class MqReactorTest : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        gState = &mState;
        mReactor = std::make_unique<TestReactor>();
        ASSERT_TRUE(mReactor->IsValidReactor());
    }
    void TearDown() override
    {
        mReactor.reset();
        gState = nullptr;
    }

    // Runs the loop with a 5 ms drive tick and a deadline (5 s unless given).
    bool Run(MqDataType_e type, uint32_t deadlineMs = 5000)
    {
        EXPECT_NE(mReactor->AddTimer(DriveTimer, nullptr, 5, 0), -1);
        EXPECT_NE(mReactor->AddTimer(DeadlineTimer, nullptr, deadlineMs, 1), -1);
        mReactor->SetReactorReader(StringReader);
        mReactor->SetReactorReaderForBinaryData(BinaryReader);
        const bool ran = mReactor->StartLoop(type);
        EXPECT_FALSE(mState.timedOut) << "the loop ran into its deadline";
        return ran;
    }

    // A raw publisher on pub.ipc with the string socket subscribed to "Hwm";
    // null when either failed.
    std::unique_ptr<cRawZmqSocket> HwmPublisher()
    {
        auto pub = std::make_unique<cRawZmqSocket>(ZMQ_PUB);
        Topics<1> topics({"Hwm"});
        if (!pub->Bind(MqIpcEndpoint("pub.ipc")) ||
            !mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 1, false))
            return nullptr;
        return pub;
    }

    LoopState mState;
    std::unique_ptr<TestReactor> mReactor;
};

// --- string messages --------------------------------------------------------

struct FramesCase
{
    const char* name;
    std::vector<std::string> frames;
    std::string topic;
    std::optional<std::string> data;
};

class StringFrames : public MqReactorTest, public ::testing::WithParamInterface<FramesCase>
{
};

TEST_P(StringFrames, ReaderGetsTopicAndFirstDataFrameOnly)
{
    const FramesCase& c = GetParam();
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    cRawZmqSocket& pub = *publisher;
    mState.tick = [&] {
        pub.Send({"AppVolume", "{\"not\":\"subscribed\"}"});
        pub.Send(c.frames);
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    ASSERT_EQ(mState.received.size(), 1u);
    EXPECT_EQ(mState.received[0].topic, c.topic);
    EXPECT_EQ(mState.received[0].data, c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StringFrames,
    ::testing::Values(
        FramesCase{"TwoFrames", {"HwmVolume", "{\"Value\":511}"}, "HwmVolume", "{\"Value\":511}"},
        FramesCase{"TopicOnly", {"HwmPing"}, "HwmPing", std::nullopt},
        FramesCase{"ThreeFrames", {"HwmMute", "{\"Mute\":true}", "extra"}, "HwmMute",
                   "{\"Mute\":true}"},
        FramesCase{"EmptyData", {"HwmEmpty", ""}, "HwmEmpty", ""}),
    [](const ::testing::TestParamInfo<FramesCase>& row) { return row.param.name; });

TEST_F(MqReactorTest, MinusTwoKeepsLoopAndMinusOneEndsItWithOneErrorLine)
{
    cLogCapture sink;
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    cRawZmqSocket& pub = *publisher;
    mState.tick = [&] { pub.Send({"HwmVolume", "{}"}); };
    mState.verdict = [](const Received&, size_t n) { return n < 3 ? -2 : -1; };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(mState.received.size(), 3u);
    // Error records of the reactor: exactly the one exit line.
    const std::vector<std::string> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("|ERROR|MqReactor.cpp|"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("|\"Got rv = -1. Exiting from reactor loop ...\""),
              std::string::npos)
        << messages[0];
}

TEST_F(MqReactorTest, ReaderExceptionIsCaughtAndLoopGoesOn)
{
    cLogCapture sink;
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    cRawZmqSocket& pub = *publisher;
    mState.tick = [&] { pub.Send({"HwmVolume", "{}"}); };
    mState.verdict = [](const Received&, size_t n) -> int {
        if (n == 1)
            throw std::runtime_error("malformed");
        return -1;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(mState.received.size(), 2u);
    EXPECT_EQ(sink.Count("\"Exception malformed\""), 1u);
}

TEST_F(MqReactorTest, InterruptFlagEndsLoopAfterTheMessage)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    cRawZmqSocket& pub = *publisher;
    mState.tick = [&] { pub.Send({"HwmVolume", "{}"}); };
    mState.verdict = [](const Received&, size_t) {
        zsys_interrupted = 1; // what CZMQ's SIGINT handler does
        return 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    zsys_interrupted = 0;
    EXPECT_EQ(mState.received.size(), 1u);
}

// --- binary messages ---------------------------------------------------------

TEST_F(MqReactorTest, BinaryReaderGetsFramesAfterTopicInOrder)
{
    cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("meters.ipc")));
    Topics<1> topics({"HwmMeter"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("meters.ipc", topics.rows, 1, true));
    // -9900 and -990 as little-endian int16: "no signal" and "invalid".
    const std::string level("\x54\xd9", 2);
    const std::string loud("\x22\xfc", 2);
    const std::string zeros(std::string("\0\0\0\0", 4));
    mState.tick = [&] { pub.Send({"HwmMeterData", level, loud, zeros}); };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_BINARY));
    ASSERT_EQ(mState.received.size(), 1u);
    EXPECT_EQ(mState.received[0].topic, "HwmMeterData");
    EXPECT_EQ(mState.received[0].binaryFrames, (std::vector<std::string>{level, loud, zeros}));
}

TEST_F(MqReactorTest, EachBinaryMessageSeesOnlyItsOwnFramesWhateverTheirSize)
{
    cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("meters.ipc")));
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("meters.ipc", {"Big", "Small"}, true));
    // Larger than libzmq keeps inside a message, then a message with fewer
    // frames: the reused frames must not carry the first message's over.
    std::string big(100000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    mState.tick = [&] {
        pub.Send({"Big", big, "x", std::string()});
        pub.Send({"Small", "y"});
    };
    // Until a Small follows a Big (the subscription may start between them).
    mState.verdict = [](const Received& r, size_t n) {
        return r.topic == "Small" && n >= 2 && gState->received[n - 2].topic == "Big" ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_BINARY));
    const size_t n = mState.received.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(mState.received[n - 2].topic, "Big");
    EXPECT_EQ(mState.received[n - 2].binaryFrames, (std::vector<std::string>{big, "x", ""}));
    EXPECT_EQ(mState.received[n - 1].binaryFrames, (std::vector<std::string>{"y"}));
}

// --- frames handed to binary readers ------------------------------------------

TEST(MqFramesTest, CopyChecksTheFrameSizeFirstAndCutsLongerFrames)
{
    MqFrames frames;
    ASSERT_TRUE(frames.Append("\x01\x02\x03\x04", 4));
    ASSERT_TRUE(frames.Append("", 0));
    EXPECT_EQ(frames.Count(), 2u);
    EXPECT_EQ(frames.Size(0), 4u);
    EXPECT_EQ(frames.Size(1), 0u);
    EXPECT_EQ(frames.Size(2), 0u) << "no frame 2";

    struct Case
    {
        size_t index;
        size_t size;
        bool ok;
        const char* expect; // dest afterwards (4 bytes, dest starts as "ZZZZ")
    };
    const Case cases[] = {
        {0, 4, true, "\x01\x02\x03\x04"}, // exact
        {0, 2, true, "\x01\x02ZZ"},         // the first bytes of a longer frame
        {0, 5, false, "ZZZZ"},               // short: nothing copied
        {1, 0, true, "ZZZZ"},                // an empty frame holds 0 bytes
        {1, 1, false, "ZZZZ"},
        {2, 0, false, "ZZZZ"},               // missing frame
    };
    for (const Case& c : cases) {
        char dest[5] = "ZZZZ";
        EXPECT_EQ(frames.Copy(c.index, dest, c.size), c.ok) << c.index << "/" << c.size;
        EXPECT_EQ(std::string(dest, 4), std::string(c.expect, 4)) << c.index << "/" << c.size;
    }
    EXPECT_EQ(frames.Bytes(0), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(frames.Bytes(5), "");
}

TEST(MqFramesTest, AppendRefusesMissingBytesAndClearForgetsEveryFrame)
{
    MqFrames frames;
    EXPECT_FALSE(frames.Append(nullptr, 3));
    EXPECT_EQ(frames.Count(), 0u);
    ASSERT_TRUE(frames.Append(nullptr, 0));
    ASSERT_TRUE(frames.Append("ab", 2));
    frames.Clear();
    EXPECT_EQ(frames.Count(), 0u);
    char dest[2];
    EXPECT_FALSE(frames.Copy(0, dest, 0));
    ASSERT_TRUE(frames.Append("c", 1));
    EXPECT_EQ(frames.Bytes(0), "c");
}

TEST_F(MqReactorTest, BothSocketsServedTogether)
{
    cRawZmqSocket pubText(ZMQ_PUB);
    cRawZmqSocket pubBin(ZMQ_PUB);
    ASSERT_TRUE(pubText.Bind(MqIpcEndpoint("text.ipc")));
    ASSERT_TRUE(pubBin.Bind(MqIpcEndpoint("bin.ipc")));
    Topics<1> text({"Lu"});
    Topics<1> bin({"Meter"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("text.ipc", text.rows, 1, false));
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("bin.ipc", bin.rows, 1, true));
    bool gotText = false;
    bool gotBin = false;
    mState.tick = [&] {
        pubText.Send({"LuConfig", "{}"});
        pubBin.Send({"MeterData", std::string(4, '\x01')});
    };
    mState.verdict = [&](const Received& r, size_t) {
        (r.data ? gotText : gotBin) = true;
        return gotText && gotBin ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING_AND_BINARY));
    EXPECT_TRUE(gotText);
    EXPECT_TRUE(gotBin);
}

// --- subscriptions -------------------------------------------------------------

TEST_F(MqReactorTest, ConnectAndSubscribeLinesNameResolvedFolder)
{
    Logger::GetInstance()->SetLogLevel(MsgLevel_Debug);
    MqReactor::SetLogLevel(MsgLevel_Debug);
    cLogCapture sink;
    Topics<2> topics({"HwmVolume", "HwmMute"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 2, false));
    std::vector<std::string> messages = sink.Messages();
    MqReactor::SetLogLevel(MsgLevel_Warn);
    Logger::GetInstance()->SetLogLevel(MsgLevel_Warn);
    const std::string folder = MqIpcFolder();
    auto has = [&](const std::string& text) {
        for (const std::string& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("|\"Tryig to connect ipc://" + folder + "/pub.ipc\""));
    EXPECT_TRUE(has("|\"Connected to ipc://" + folder + "/pub.ipc\""));
    EXPECT_TRUE(has("|\"1: Subscribed 0: HwmVolume\""));
    EXPECT_TRUE(has("|\"2: Subscribed 1: HwmMute\""));
}

TEST_F(MqReactorTest, UnterminatedRowIsSkippedOthersSubscribed)
{
    cLogCapture sink;
    cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("pub.ipc")));
    Topics<3> topics({"First", "", "Third"});
    memset(topics.rows[1], 'X', kMqTopicRowSize); // no terminator within the row
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 3, false));
    bool first = false;
    bool third = false;
    mState.tick = [&] {
        pub.Send({std::string(kMqTopicRowSize, 'X'), "{}"});
        pub.Send({"First", "{}"});
        pub.Send({"Third", "{}"});
    };
    mState.verdict = [&](const Received& r, size_t) {
        EXPECT_NE(r.topic[0], 'X') << "the unterminated row was subscribed";
        first |= r.topic == "First";
        third |= r.topic == "Third";
        return first && third ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(mReactor->GetTopicCount(), 2u);
    EXPECT_EQ(sink.Count("|\"Failed to subscribed 1: " + std::string(kMqTopicRowSize, 'X') + "\""),
              1u);
}

TEST_F(MqReactorTest, TopicListSubscribesEachTextAndRefusesOneTooLong)
{
    cLogCapture sink;
    cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("pub.ipc")));
    const std::string tooLong(kMqTopicRowSize, 'X');
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", {"First", tooLong.c_str(), "Third"}, false));
    bool first = false;
    bool third = false;
    mState.tick = [&] {
        pub.Send({tooLong, "{}"});
        pub.Send({"First", "{}"});
        pub.Send({"Third", "{}"});
    };
    mState.verdict = [&](const Received& r, size_t) {
        EXPECT_NE(r.topic[0], 'X') << "the text of 128 characters was subscribed";
        first |= r.topic == "First";
        third |= r.topic == "Third";
        return first && third ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(mReactor->GetTopicCount(), 2u);
    EXPECT_EQ(sink.Count("|\"Failed to subscribed 1: " + tooLong + "\""), 1u);
}

TEST_F(MqReactorTest, SubscribeTopicAcceptsLengthsOneTo127)
{
    const std::string t127(127, 'T');
    struct Case
    {
        const char* topic;
        int length;
        bool ok;
    } cases[] = {{"Hwm", 0, false},        {"Hwm", 128, false}, {"Hwm", -1, false},
                 {nullptr, 3, false},      {"Hwm", 3, true},    {t127.c_str(), 127, true},
                 {"Hwm", 1, true}};
    for (const Case& c : cases)
        EXPECT_EQ(mReactor->SubscribeTopic(c.topic, c.length, false), c.ok) << c.length;
}

TEST_F(MqReactorTest, SubscribeTopicAddsOneMoreTopicOnConnectedSocket)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    cRawZmqSocket& pub = *publisher;
    ASSERT_TRUE(mReactor->SubscribeTopic("AppVolume", 9, false));
    mState.tick = [&] { pub.Send({"AppVolume", "{}"}); };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    ASSERT_EQ(mState.received.size(), 1u);
    EXPECT_EQ(mState.received[0].topic, "AppVolume");
}

TEST_F(MqReactorTest, UnsubscribedTopicStopsArriving)
{
    cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("pub.ipc")));
    Topics<1> topics({"Gone"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 1, false));
    // Once the first "Gone" arrived: unsubscribe it and subscribe a marker.
    // Subscription changes travel in order, so after the first marker no
    // "Gone" may come.
    bool unsubscribed = false;
    int markers = 0;
    mState.tick = [&] {
        pub.Send({"Gone", "{}"});
        pub.Send({"Mark", "{}"});
    };
    mState.verdict = [&](const Received& r, size_t) {
        if (r.topic == "Gone" && !unsubscribed) {
            EXPECT_TRUE(mReactor->UnsubscribeTopics(topics.rows, 1, false));
            EXPECT_TRUE(mReactor->SubscribeTopic("Mark", 4, false));
            unsubscribed = true;
        } else if (r.topic == "Gone") {
            EXPECT_EQ(markers, 0) << "\"Gone\" arrived after its unsubscription took effect";
        } else {
            ++markers;
        }
        return markers >= 20 ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(markers, 20);
}

TEST_F(MqReactorTest, OneSocketServesIpcAndTcpPublishers)
{
    const unsigned port = FreeTcpPort();
    ASSERT_NE(port, 0u);
    cRawZmqSocket local(ZMQ_PUB);
    cRawZmqSocket remote(ZMQ_PUB);
    ASSERT_TRUE(local.Bind(MqIpcEndpoint("pub.ipc")));
    ASSERT_TRUE(remote.Bind(MqTcpEndpoint("127.0.0.1", port)));
    Topics<1> topics({"Hwm"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 1, false));
    ASSERT_TRUE(mReactor->AddMqSubsOverTcp("127.0.0.1", port, topics.rows, 1, false));
    bool gotLocal = false;
    bool gotRemote = false;
    mState.tick = [&] {
        local.Send({"HwmLocal", "{}"});
        remote.Send({"HwmRemote", "{}"});
    };
    mState.verdict = [&](const Received& r, size_t) {
        gotLocal |= r.topic == "HwmLocal";
        gotRemote |= r.topic == "HwmRemote";
        return gotLocal && gotRemote ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    EXPECT_TRUE(gotLocal);
    EXPECT_TRUE(gotRemote);
}

TEST_F(MqReactorTest, FailedConnectKeepsEarlierSubscriptionsWorking)
{
    cLogCapture sink;
    cRawZmqSocket pub(ZMQ_PUB);
    ASSERT_TRUE(pub.Bind(MqIpcEndpoint("pub.ipc")));
    Topics<1> good({"Hwm"});
    Topics<1> lost({"Lost"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", good.rows, 1, false));
    // A malformed TCP address and an ipc path beyond the 107-byte limit.
    EXPECT_FALSE(mReactor->AddMqSubsOverTcp("no such host", 2000, lost.rows, 1, false));
    const std::string longName(120, 'n');
    EXPECT_FALSE(mReactor->AddMqSubsOverIpc(longName.c_str(), lost.rows, 1, false));
    EXPECT_EQ(mReactor->GetTopicCount(), 1u);
    mState.tick = [&] {
        pub.Send({"Lost", "{}"});
        pub.Send({"HwmVolume", "{}"});
    };
    mState.verdict = [&](const Received& r, size_t) {
        EXPECT_EQ(r.topic, "HwmVolume");
        return -1;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    ASSERT_EQ(mState.received.size(), 1u);
    EXPECT_EQ(sink.Count("|\"Failed to connect to tcp://no such host:2000\""), 1u);
    EXPECT_EQ(sink.Count("|\"Failed to connect to ipc://" + MqIpcFolder() + "/" + longName + "\""),
              1u);
}

TEST_F(MqReactorTest, MissingArgumentsAreRefused)
{
    Topics<1> topics({"Hwm"});
    EXPECT_FALSE(mReactor->AddMqSubsOverIpc(nullptr, topics.rows, 1, false));
    EXPECT_FALSE(mReactor->AddMqSubsOverIpc("pub.ipc", nullptr, 1, false));
    EXPECT_FALSE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 0, false));
    EXPECT_FALSE(mReactor->AddMqSubsOverTcp(nullptr, 2000, topics.rows, 1, false));
    EXPECT_FALSE(mReactor->AddMqSubsOverTcp("127.0.0.1", 2000, topics.rows, 0, true));
    EXPECT_FALSE(mReactor->UnsubscribeTopics(nullptr, 1, false));
    EXPECT_FALSE(mReactor->UnsubscribeTopics(topics.rows, 0, false));
    EXPECT_EQ(mReactor->AddTimer(nullptr, nullptr, 10, 0), -1);
    EXPECT_EQ(mReactor->GetTopicCount(), 0u);
}

// --- loop and timers -------------------------------------------------------------

TEST_F(MqReactorTest, StatesTypeIsRefusedAndLoopDoesNotRun)
{
    bool fired = false;
    mState.tick = [&] { fired = true; };
    mReactor->SetReactorReader(StringReader);
    ASSERT_NE(mReactor->AddTimer(DriveTimer, nullptr, 0, 1), -1);
    for (MqDataType_e type : {MQ_DATA_TYPE_STATES, static_cast<MqDataType_e>(0)}) {
        EXPECT_FALSE(mReactor->SetMqSubsReader(type));
        EXPECT_FALSE(mReactor->StartLoop(type));
    }
    EXPECT_FALSE(fired);
}

struct LimitCase
{
    int before;
    bool acceptedWhileRunning;
};

class TimerLimit : public MqReactorTest, public ::testing::WithParamInterface<LimitCase>
{
};

int gAddedId = 0;
MqReactor* gReactor = nullptr;

int Nop(zloop_t*, int, void*)
{
    return 0;
}

int AddOneMore(zloop_t*, int, void*)
{
    gAddedId = gReactor->AddTimer(Nop, nullptr, 1000, 0);
    return -1;
}

TEST_P(TimerLimit, TimerAddedFromCallbackRefusedAtTheLimit)
{
    const LimitCase& c = GetParam();
    gReactor = mReactor.get();
    for (int i = 0; i < c.before - 1; ++i)
        ASSERT_NE(mReactor->AddTimer(Nop, nullptr, 1000, 0), -1);
    ASSERT_NE(mReactor->AddTimer(AddOneMore, nullptr, 1, 1), -1);
    EXPECT_EQ(mReactor->GetTimerCount(), static_cast<uint32_t>(c.before));
    mReactor->SetReactorReader(StringReader);
    EXPECT_TRUE(mReactor->StartLoop(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(gAddedId != -1, c.acceptedWhileRunning);
    EXPECT_EQ(mReactor->GetTimerCount(), static_cast<uint32_t>(c.before + (c.acceptedWhileRunning ? 1 : 0)));
    gReactor = nullptr;
}

// The one-shot timer is still held while its callback runs.
INSTANTIATE_TEST_SUITE_P(Limit, TimerLimit,
                         ::testing::Values(LimitCase{10, false}, LimitCase{9, true}));

TEST_F(MqReactorTest, ElevenTimersBeforeStartAreAllAccepted)
{
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(mReactor->AddTimer(Nop, nullptr, 1000, 0), -1);
    EXPECT_EQ(mReactor->GetTimerCount(), 11u);
}

TEST_F(MqReactorTest, EndedTimerFiresNoMore)
{
    int endedCount = 0;
    int otherCount = 0;
    int endedId = -1;
    struct Ctx
    {
        int* count;
        int* id;
        MqReactor* reactor;
    } ended{&endedCount, &endedId, mReactor.get()}, other{&otherCount, nullptr, nullptr};
    auto endAfterThree = [](zloop_t*, int, void* arg) -> int {
        Ctx* ctx = static_cast<Ctx*>(arg);
        if (++*ctx->count == 3) {
            EXPECT_EQ(ctx->reactor->EndTimer(*ctx->id), 0);
        }
        return 0;
    };
    auto countTo200 = [](zloop_t*, int, void* arg) -> int {
        Ctx* ctx = static_cast<Ctx*>(arg);
        return ++*ctx->count >= 200 ? -1 : 0;
    };
    endedId = mReactor->AddTimer(endAfterThree, &ended, 1, 0);
    ASSERT_NE(endedId, -1);
    ASSERT_NE(mReactor->AddTimer(countTo200, &other, 1, 0), -1);
    mReactor->SetReactorReader(StringReader);
    EXPECT_TRUE(mReactor->StartLoop(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(endedCount, 3);
    EXPECT_EQ(mReactor->EndTimer(-1), -1);
}

TEST_F(MqReactorTest, TimerExceptionIsCaughtAndLoopGoesOn)
{
    int calls = 0;
    auto throwOnce = [](zloop_t*, int, void* arg) -> int {
        int* n = static_cast<int*>(arg);
        if (++*n == 1)
            throw std::runtime_error("timer failed");
        return -1;
    };
    ASSERT_NE(mReactor->AddTimer(throwOnce, &calls, 1, 0), -1);
    mReactor->SetReactorReader(StringReader);
    EXPECT_TRUE(mReactor->StartLoop(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(calls, 2);
}

TEST_F(MqReactorTest, SlotAndProbeIdAreKept)
{
    EXPECT_EQ(mReactor->GetSlot(), -1);
    EXPECT_EQ(mReactor->GetProbeId(), 0);
    mReactor->SetSlot(1);
    mReactor->SetProbeId(3);
    EXPECT_EQ(mReactor->GetSlot(), 1);
    EXPECT_EQ(mReactor->GetProbeId(), 3);
    EXPECT_EQ(mReactor->GetMaxTimers(), 10u);
}

// --- closed reactor ----------------------------------------------------------------

TEST_F(MqReactorTest, AfterCloseMqEveryOperationIsRefused)
{
    Topics<1> topics({"Hwm"});
    ASSERT_TRUE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 1, false));
    const int id = mReactor->AddTimer(Nop, nullptr, 1000, 0);
    ASSERT_NE(id, -1);
    mReactor->SetReactorReader(StringReader);
    mReactor->CloseMq();
    EXPECT_FALSE(mReactor->IsValidReactor());
    EXPECT_FALSE(mReactor->HasSocket(false));
    EXPECT_FALSE(mReactor->HasSocket(true));
    EXPECT_FALSE(mReactor->AddMqSubsOverIpc("pub.ipc", topics.rows, 1, false));
    EXPECT_FALSE(mReactor->AddMqSubsOverTcp("127.0.0.1", 2000, topics.rows, 1, false));
    EXPECT_FALSE(mReactor->SubscribeTopic("Hwm", 3, false));
    EXPECT_FALSE(mReactor->UnsubscribeTopics(topics.rows, 1, false));
    EXPECT_EQ(mReactor->AddTimer(Nop, nullptr, 10, 0), -1);
    EXPECT_EQ(mReactor->EndTimer(id), -1);
    EXPECT_FALSE(mReactor->SetMqSubsReader(MQ_DATA_TYPE_STRING));
    EXPECT_FALSE(mReactor->StartLoop(MQ_DATA_TYPE_STRING_AND_BINARY));
    mReactor->CloseMq(); // a second close does nothing
}

TEST_F(MqReactorTest, CloseMqAfterLoopRanLeavesNoReaderBehind)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    cRawZmqSocket& pub = *publisher;
    mState.tick = [&] { pub.Send({"HwmVolume", "{}"}); };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING_AND_BINARY));
    mReactor->CloseMq();
    mReactor.reset(); // destroying the loop must not touch the closed sockets
    EXPECT_EQ(mState.received.size(), 1u);
}

} // namespace

// --- time and memory a burst may take -------------------------------------------

namespace {

int gTimerRuns = 0;

int CountingTimer(zloop_t*, int, void*)
{
    ++gTimerRuns;
    return 0;
}

// Busy for `span`: a reader whose work on a message (a large document's
// parse) outlasts the reactor's budget.
void WorkFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
    }
}

} // namespace

// Messages that are already waiting are read in bursts, but a burst ends
// when its time is up: the loop's due timers (the heartbeat among them) run
// between slow messages however many are queued.
TEST_F(MqReactorTest, DueTimersRunBetweenQueuedMessagesWhoseHandlingOutlastsTheBudget)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    constexpr size_t kQueued = 24;
    bool sent = false;
    mState.tick = [&] {
        if (sent)
            return;
        // The first message through starts the burst; the subscription is
        // there once one arrives (see verdict).
        publisher->Send({"HwmReady"});
    };
    gTimerRuns = 0;
    std::vector<int> timerRunsAt; // gTimerRuns when each burst message is read
    mState.verdict = [&](const Received& r, size_t) {
        if (r.topic == "HwmReady") {
            if (!sent) {
                for (size_t i = 0; i < kQueued; ++i)
                    publisher->Send({"HwmDoc", std::to_string(i)});
                sent = true;
            }
            return 0;
        }
        timerRunsAt.push_back(gTimerRuns);
        WorkFor(std::chrono::milliseconds(15));
        return timerRunsAt.size() == kQueued ? -1 : 0;
    };
    ASSERT_NE(mReactor->AddTimer(CountingTimer, nullptr, 1, 0), -1);
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    ASSERT_EQ(timerRunsAt.size(), kQueued);
    for (size_t i = 1; i < kQueued; ++i)
        EXPECT_GT(timerRunsAt[i], timerRunsAt[i - 1]) << "no timer ran before message " << i;
}

// A wake-up for a timer alone is one poll: a socket that its reader read to
// the end is not asked for its events again until its descriptor says
// something came (zmq_poll asked each socket twice a wake-up).
TEST_F(MqReactorTest, TimerWakeUpsOfAQuietLoopAskNoSocketForItsEvents)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    constexpr int kTicks = 100;
    gTimerRuns = 0;
    ASSERT_NE(mReactor->AddTimer([](zloop_t*, int, void*) { return ++gTimerRuns == kTicks ? -1 : 0; }, nullptr, 2, 0),
              -1);
    mReactor->SetReactorReader(StringReader);
    EXPECT_TRUE(mReactor->StartLoop(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(gTimerRuns, kTicks);
    EXPECT_GE(mReactor->LoopPasses(), static_cast<uint64_t>(kTicks));
    // The socket's start (its first look, the connection's set-up) asks a
    // few times at most.
    EXPECT_LE(mReactor->SocketEventQueries(), 5u) << "over " << mReactor->LoopPasses() << " passes";
}

// A quiet loop with a publisher whose newest connection subscribes nothing
// reads it to its end at the moments that changes the connection's
// judgement (seen, then past its grace), not every kMqServeAgainEvery for a
// whole grace: one idle newcomer a second kept a quiet program waking a
// hundred times a second.
TEST_F(MqReactorTest, AnIdleConnectionWakesAQuietLoopOnlyWhereItsJudgementChanges)
{
    std::unique_ptr<cRawZmqSocket> hwm = HwmPublisher();
    ASSERT_NE(hwm, nullptr);
    MqSockPtr publisher(MqPubHandler::BindMqOverIpc("idle.ipc", nullptr));
    ASSERT_NE(publisher, nullptr);
    testsupport::cRawZmtpSubscriber idle;
    ASSERT_TRUE(idle.Connect(MqIpcEndpoint("idle.ipc"), testsupport::Millis(5000)));
    // 100 ms ticks for a second and a half: past the connection's grace.
    constexpr int kTicks = 15;
    gTimerRuns = 0;
    ASSERT_NE(mReactor->AddTimer([](zloop_t*, int, void*) { return ++gTimerRuns == kTicks ? -1 : 0; }, nullptr, 100, 0),
              -1);
    mReactor->SetReactorReader(StringReader);
    EXPECT_TRUE(mReactor->StartLoop(MQ_DATA_TYPE_STRING));
    EXPECT_EQ(gTimerRuns, kTicks);
    // The ticks, the loop's look at every socket once a second, and the two
    // moments of the connection, with room for the socket's start.
    EXPECT_LE(mReactor->LoopPasses(), static_cast<uint64_t>(kTicks + 8)) << "passes of the loop";
    EXPECT_FALSE(idle.Ended()) << "the idle connection was served";
}

// A message that came while the loop was busy is read without waiting for
// the next message, also when a call on the socket (a connect) took libzmq's
// notice of it from the socket's descriptor before the loop waited.
TEST_F(MqReactorTest, AMessageThatWaitedWhileTheSocketConnectedAgainIsRead)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    bool ready = false;
    bool sent = false;
    mState.tick = [&] {
        if (!ready) {
            publisher->Send({"HwmReady"}); // until the subscription reached it
            return;
        }
        if (sent)
            return;
        publisher->Send({"HwmWaited"});
        // The message reaches the socket's queue, and libzmq's notice its
        // descriptor; the connect takes the notice. The endpoint has no
        // publisher, whose connection would make a notice of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Topics<1> topics({"Hwm"});
        EXPECT_TRUE(mReactor->AddMqSubsOverIpc("absent.ipc", topics.rows, 1, false));
        sent = true;
    };
    mState.verdict = [&](const Received& r, size_t) {
        ready = true;
        return r.topic == "HwmWaited" ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING, 3000));
    ASSERT_FALSE(mState.received.empty());
    EXPECT_EQ(mState.received.back().topic, "HwmWaited");
}

// A large document grows the text the reader hands out; the storage goes
// back after the message instead of staying with the program.
TEST_F(MqReactorTest, ALargeDocumentsStorageIsNotKeptAfterItsMessage)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    // Within an ordinary endpoint's frame limit (MqSock.h), far over what
    // the reader keeps.
    const std::string large(200 * 1024, 'x');
    mState.tick = [&] { publisher->Send({"HwmLarge", large}); };
    mState.verdict = [&](const Received& r, size_t) {
        EXPECT_EQ(r.data->size(), large.size());
        return -1;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    ASSERT_EQ(mState.received.size(), 1u);
    EXPECT_LT(mReactor->HeldTextBytes(), 128u * 1024u);
}

// A peer's frame over the endpoint's limit makes libzmq end the connection
// for good; the reactor connects again, and what the peer sends after that
// frame arrives.
TEST_F(MqReactorTest, AConnectionEndedByAFrameOverTheLimitComesBack)
{
    std::unique_ptr<cRawZmqSocket> publisher = HwmPublisher();
    ASSERT_NE(publisher, nullptr);
    bool refused = false;
    mState.tick = [&] { publisher->Send({refused ? "HwmAfter" : "HwmBefore"}); };
    mState.verdict = [&](const Received& r, size_t) {
        if (!refused && r.topic == "HwmBefore") {
            publisher->Send({"HwmBig", std::string(kMqDocumentLimits.maxFrame + 1, 'x')});
            refused = true;
        }
        return r.topic == "HwmAfter" ? -1 : 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING));
    ASSERT_FALSE(mState.received.empty());
    EXPECT_EQ(mState.received.back().topic, "HwmAfter");
    for (const Received& r : mState.received)
        EXPECT_NE(r.topic, "HwmBig");
}

// Several endpoints of one kind whose connections all end on a frame over
// the limit at once, round after round: each comes back every round. With
// the endpoints on one socket, disconnecting one of them ended another's new
// connection whenever libzmq gave it the freed address of a dead one
// (visible with the sanitizer's quarantine off: its CTest entry sets that).
TEST_F(MqReactorTest, EndpointsDroppedTogetherRoundAfterRoundAllComeBack)
{
    constexpr int kEndpoints = 6;
    constexpr int kRounds = 6;
    std::vector<std::unique_ptr<cRawZmqSocket>> publishers;
    Topics<1> topics({"Hwm"});
    for (int i = 0; i < kEndpoints; ++i) {
        const std::string name = "pub" + std::to_string(i) + ".ipc";
        publishers.push_back(std::make_unique<cRawZmqSocket>(ZMQ_PUB));
        ASSERT_TRUE(publishers.back()->Bind(MqIpcEndpoint(name.c_str())));
        ASSERT_TRUE(mReactor->AddMqSubsOverIpc(name.c_str(), topics.rows, 1, false));
    }
    int round = 0;
    std::vector<bool> heard(kEndpoints, false);
    const std::string big(kMqDocumentLimits.maxFrame + 1, 'x');
    mState.tick = [&] {
        for (int i = 0; i < kEndpoints; ++i)
            publishers[i]->Send({"HwmLive" + std::to_string(i) + "/" + std::to_string(round)});
    };
    mState.verdict = [&](const Received& r, size_t) {
        const std::string expected = "/" + std::to_string(round);
        if (r.topic.size() < 8 || r.topic.compare(r.topic.size() - expected.size(), expected.size(), expected) != 0)
            return 0;
        heard[static_cast<size_t>(r.topic[7] - '0')] = true;
        if (std::find(heard.begin(), heard.end(), false) != heard.end())
            return 0;
        // Every endpoint heard this round: all of them end together.
        if (++round > kRounds)
            return -1;
        heard.assign(kEndpoints, false);
        for (auto& publisher : publishers)
            publisher->Send({"HwmBig", big});
        return 0;
    };
    EXPECT_TRUE(Run(MQ_DATA_TYPE_STRING, 60000));
    std::string missing;
    for (int i = 0; i < kEndpoints; ++i)
        missing += heard[static_cast<size_t>(i)] ? "" : " pub" + std::to_string(i);
    EXPECT_GT(round, kRounds) << "round " << round << ": not heard again from" << missing;
}

// --- the loop itself (MqLoop.h) ----------------------------------------------

namespace {

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads and drops whatever the socket holds.
void Drain(zsock_t* sock)
{
    while (zsock_events(sock) & ZMQ_POLLIN) {
        char* text = zstr_recv(sock);
        zstr_free(&text);
    }
}

// A PUB and a SUB socket of this process, the SUB subscribed to everything
// and joined: a message sent now reaches it.
struct LoopPair
{
    zsock_t* pub = nullptr;
    zsock_t* sub = nullptr;
    explicit LoopPair(const std::string& name)
    {
        pub = zsock_new_pub(("@inproc://" + name).c_str());
        sub = zsock_new_sub((">inproc://" + name).c_str(), "");
    }
    ~LoopPair()
    {
        zsock_destroy(&sub);
        zsock_destroy(&pub);
    }
    LoopPair(const LoopPair&) = delete;
    LoopPair& operator=(const LoopPair&) = delete;
    // Sends until the subscription reached the publisher; reads what came.
    bool Join()
    {
        if (pub == nullptr || sub == nullptr)
            return false;
        for (int i = 0; i < 500; ++i) {
            zstr_send(pub, "join");
            zmq_pollitem_t item{zsock_resolve(sub), 0, ZMQ_POLLIN, 0};
            if (zmq_poll(&item, 1, 10) > 0) {
                Drain(sub);
                return true;
            }
        }
        return false;
    }
};

// Ends the loop when it runs: a test that waits for something else failed.
int LoopDeadline(int, void* arg)
{
    *static_cast<bool*>(arg) = true;
    return -1;
}

// Timers added in one millisecond with one period run in the same passes,
// in the order added; a timer ended by an earlier one of its pass runs no
// more, and a handler's -1 ends the loop before the pass's later timers.
TEST(MqLoopTest, TimersOfOnePeriodShareTheirPassesAndAnEndedOneRunsNoMore)
{
    struct Runs
    {
        cMqLoop* loop = nullptr;
        int ended = -1;
        std::vector<uint64_t> passes[3];
    };
    const cMqLoop::TimerFn first = [](int, void* arg) {
        Runs* runs = static_cast<Runs*>(arg);
        runs->passes[0].push_back(runs->loop->Passes());
        if (runs->passes[0].size() == 10)
            runs->loop->EndTimer(runs->ended);
        return runs->passes[0].size() == 20 ? -1 : 0;
    };
    const cMqLoop::TimerFn other = [](int id, void* arg) {
        Runs* runs = static_cast<Runs*>(arg);
        runs->passes[id == runs->ended ? 2 : 1].push_back(runs->loop->Passes());
        return 0;
    };
    // The three in one millisecond (the loop keeps each one's phase from it).
    std::unique_ptr<cMqLoop> loop;
    Runs runs;
    for (int64_t at = 0; at != SteadyMs();) {
        loop = std::make_unique<cMqLoop>();
        runs.loop = loop.get();
        at = SteadyMs();
        ASSERT_EQ(loop->AddTimer(5, 0, first, &runs), 1);
        ASSERT_EQ(loop->AddTimer(5, 0, other, &runs), 2);
        runs.ended = loop->AddTimer(5, 0, other, &runs);
    }
    EXPECT_EQ(loop->Run(), -1);
    std::vector<uint64_t> expected;
    for (uint64_t pass = 1; pass <= 20; ++pass)
        expected.push_back(pass);
    EXPECT_EQ(runs.passes[0], expected);
    expected.pop_back(); // the pass that the first one's -1 ended
    EXPECT_EQ(runs.passes[1], expected);
    expected.resize(9); // ended in its tenth pass before it ran
    EXPECT_EQ(runs.passes[2], expected);
    EXPECT_EQ(loop->Passes(), 20u);
    EXPECT_EQ(loop->TimerCount(), 2u);
}

// The after-pass function runs after every pass; the pace it asks for
// wakes the loop, and once it asks for none only the timers do (two more
// runs of the timer end the loop, or fifty in all on a machine that starves
// it).
TEST(MqLoopTest, AfterEveryPassItsFunctionRunsAndWakesTheLoopOnlyAtThePaceItAsks)
{
    struct Runs
    {
        int timer = 0;
        int after = 0;
        int timerAtLastAsk = -1;
    };
    constexpr int kAsks = 20;
    constexpr int kTimerRunsAfter = 2;
    cMqLoop loop;
    Runs runs;
    ASSERT_EQ(loop.AddTimer(100, 0, [](int, void* arg) {
        Runs* r = static_cast<Runs*>(arg);
        ++r->timer;
        const bool done = r->timerAtLastAsk >= 0 && r->timer == r->timerAtLastAsk + kTimerRunsAfter;
        return done || r->timer == 50 ? -1 : 0;
    }, &runs), 1);
    loop.SetAfterPass([](void* arg) {
        Runs* r = static_cast<Runs*>(arg);
        if (++r->after < kAsks)
            return 2;
        if (r->after == kAsks)
            r->timerAtLastAsk = r->timer;
        return -1;
    }, &runs);
    EXPECT_EQ(loop.Run(), -1);
    // The timer's -1 ended the last pass before its function.
    EXPECT_EQ(static_cast<uint64_t>(runs.after) + 1, loop.Passes());
    ASSERT_GE(runs.timerAtLastAsk, 0) << "the loop never woke at the pace asked";
    EXPECT_EQ(loop.Passes() - kAsks, static_cast<uint64_t>(kTimerRunsAfter))
        << "passes beyond the timer's once nothing was asked";
}

// A reader that takes one message a call is called again while its socket
// holds more, with nothing new arriving to wake the loop.
TEST(MqLoopTest, EveryWaitingMessageIsReadThoughTheReaderTakesOneACall)
{
    LoopPair pair("loop-waiting");
    ASSERT_TRUE(pair.Join());
    constexpr int kMessages = 5;
    for (int i = 0; i < kMessages; ++i)
        zstr_send(pair.pub, "waiting");
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // in the SUB's queue
    struct Reads
    {
        int count = 0;
        bool deadline = false;
    } reads;
    cMqLoop loop;
    loop.AddReader(
        pair.sub,
        [](zsock_t* sock, void* arg) {
            char* text = zstr_recv(sock);
            zstr_free(&text);
            return ++static_cast<Reads*>(arg)->count == kMessages ? -1 : 0;
        },
        &reads);
    ASSERT_NE(loop.AddTimer(5000, 1, LoopDeadline, &reads.deadline), -1);
    EXPECT_EQ(loop.Run(), -1);
    EXPECT_EQ(reads.count, kMessages);
    EXPECT_FALSE(reads.deadline);
}

// A reader ended in its own callback, its socket closed there, or replaced
// there by another: the loop goes on serving the other socket, and the
// socket's later messages reach the new reader only.
struct ReaderChangeCase
{
    const char* name;
    bool replace; // else ended and its socket closed
};

class ReaderChangedInItsCallback : public ::testing::TestWithParam<ReaderChangeCase>
{
};

TEST_P(ReaderChangedInItsCallback, TheLoopServesWhatIsLeft)
{
    LoopPair changed(std::string("loop-changed-") + GetParam().name);
    LoopPair kept(std::string("loop-kept-") + GetParam().name);
    ASSERT_TRUE(changed.Join());
    ASSERT_TRUE(kept.Join());
    struct State
    {
        cMqLoop* loop;
        LoopPair* changed;
        bool replace;
        int before = 0; // calls of the first reader of the changed socket
        int after = 0;  // of its new reader
        int kept = 0;   // of the other socket's reader, after the change
        bool deadline = false;
    };
    cMqLoop loop;
    State state{&loop, &changed, GetParam().replace};
    loop.AddReader(
        changed.sub,
        [](zsock_t* sock, void* arg) {
            State* s = static_cast<State*>(arg);
            ++s->before;
            if (s->replace) {
                s->loop->AddReader(
                    sock,
                    [](zsock_t* again, void* a) {
                        char* text = zstr_recv(again);
                        zstr_free(&text);
                        ++static_cast<State*>(a)->after;
                        return 0;
                    },
                    s);
                return 0;
            }
            s->loop->EndReader(sock);
            zsock_destroy(&s->changed->sub);
            return 0;
        },
        &state);
    loop.AddReader(
        kept.sub,
        [](zsock_t* sock, void* arg) {
            State* s = static_cast<State*>(arg);
            char* text = zstr_recv(sock);
            zstr_free(&text);
            return s->before != 0 && ++s->kept == 10 ? -1 : 0;
        },
        &state);
    struct Sender
    {
        LoopPair* pairs[2];
    } sender{{&changed, &kept}};
    ASSERT_NE(loop.AddTimer(
                  2, 0,
                  [](int, void* arg) {
                      for (LoopPair* pair : static_cast<Sender*>(arg)->pairs)
                          zstr_send(pair->pub, "tick");
                      return 0;
                  },
                  &sender),
              -1);
    ASSERT_NE(loop.AddTimer(5000, 1, LoopDeadline, &state.deadline), -1);
    EXPECT_EQ(loop.Run(), -1);
    EXPECT_FALSE(state.deadline);
    EXPECT_EQ(state.before, 1);
    EXPECT_EQ(state.kept, 10);
    if (GetParam().replace)
        EXPECT_GT(state.after, 0);
    else
        EXPECT_EQ(changed.sub, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Change, ReaderChangedInItsCallback,
                         ::testing::Values(ReaderChangeCase{"EndedAndClosed", false},
                                           ReaderChangeCase{"Replaced", true}),
                         [](const ::testing::TestParamInfo<ReaderChangeCase>& row) { return row.param.name; });

// A message whose notice a call of the owner on the socket took (here its
// own look at the socket's events) is read once the owner says so, and
// within the loop's look at every socket when nobody says so.
struct NoticeCase
{
    const char* name;
    bool touched;
};

class NoticeTaken : public ::testing::TestWithParam<NoticeCase>
{
};

TEST_P(NoticeTaken, TheMessageIsStillRead)
{
    LoopPair pair(std::string("loop-notice-") + GetParam().name);
    ASSERT_TRUE(pair.Join());
    struct State
    {
        cMqLoop* loop;
        LoopPair* pair;
        int read = 0;
        bool deadline = false;
    };
    cMqLoop loop;
    State state{&loop, &pair};
    loop.AddReader(
        pair.sub,
        [](zsock_t* sock, void* arg) {
            char* text = zstr_recv(sock);
            zstr_free(&text);
            ++static_cast<State*>(arg)->read;
            return -1;
        },
        &state);
    ASSERT_NE(loop.AddTimer(
                  20, 1,
                  [](int, void* arg) {
                      State* s = static_cast<State*>(arg);
                      zstr_send(s->pair->pub, "noticed");
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      (void)zsock_events(s->pair->sub); // takes the notice
                      if (GetParam().touched)
                          s->loop->Touched(s->pair->sub);
                      return 0;
                  },
                  &state),
              -1);
    ASSERT_NE(loop.AddTimer(5000, 1, LoopDeadline, &state.deadline), -1);
    EXPECT_EQ(loop.Run(), -1);
    EXPECT_EQ(state.read, 1);
    EXPECT_FALSE(state.deadline);
}

INSTANTIATE_TEST_SUITE_P(Owner, NoticeTaken,
                         ::testing::Values(NoticeCase{"Touched", true}, NoticeCase{"Untold", false}),
                         [](const ::testing::TestParamInfo<NoticeCase>& row) { return row.param.name; });

// A stop signal cuts the loop's wait short and ends the loop; another
// signal only wakes it, and the loop goes on.
struct LoopSignalCase
{
    const char* name;
    int signal;
    bool ends;
};

class LoopSignal : public ::testing::TestWithParam<LoopSignalCase>
{
};

std::atomic<int> gOtherSignals{0};

TEST_P(LoopSignal, OnlyAStopEndsTheLoop)
{
    struct sigaction before = {};
    struct sigaction other = {};
    other.sa_handler = [](int) { gOtherSignals.fetch_add(1); };
    sigemptyset(&other.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &other, nullptr), 0);
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    MqTakeStopSignals();
    gOtherSignals = 0;
    bool timerRan = false;
    cMqLoop loop;
    // The loop's only wake-up but the signal's.
    ASSERT_NE(loop.AddTimer(2000, 1, LoopDeadline, &timerRan), -1);
    const pthread_t loopThread = pthread_self();
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_kill(loopThread, GetParam().signal);
    });
    const int rc = loop.Run();
    sender.join();
    EXPECT_EQ(MqStopRequested(), GetParam().ends);
    MqClearStopRequest();
    sigaction(SIGTERM, &before, nullptr);
    signal(SIGUSR1, SIG_DFL);
    EXPECT_EQ(rc, GetParam().ends ? 0 : -1);
    EXPECT_EQ(timerRan, !GetParam().ends);
    EXPECT_EQ(gOtherSignals.load(), GetParam().ends ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, LoopSignal,
                         ::testing::Values(LoopSignalCase{"Stop", SIGTERM, true},
                                           LoopSignalCase{"Other", SIGUSR1, false}),
                         [](const ::testing::TestParamInfo<LoopSignalCase>& row) { return row.param.name; });

} // namespace
