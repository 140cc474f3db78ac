#include "MqPubHandler.h"

#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqHeapCeiling.h"
#include "MqPeerLedger.h"
#include "MqPublishers.h"
#include "MqSock.h"
#include "Singleton.h"
#include "testsupport/FileText.h"
#include "testsupport/FreePort.h"
#include "testsupport/PeerCrowdLine.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RawZmtpSubscriber.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/RunnableWait.h"
#include "testsupport/TcpReceived.h"
#include "testsupport/ThreadHold.h"
#include "testsupport/Wait.h"

#include <czmq.h>
#include <zmq.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using testsupport::FileText;
using testsupport::FreeTcpPort;
using testsupport::cRawZmqSocket;
using testsupport::Millis;
using Frames = std::vector<std::string>;

namespace {

class TestPublisher : public MqPubHandler
{
public:
    TestPublisher() = default;
};

// Whether thread tid of this process sleeps in a wait for events now.
bool WaitsForEvents(pid_t tid)
{
    const long call = testsupport::ThreadBlockedIn(getpid(), tid);
    return call == SYS_epoll_wait || call == SYS_epoll_pwait || call == SYS_epoll_pwait2;
}

// What libzmq read of one TCP connection of this process over time, and the
// drop watch's thread between its passes, sampled about every millisecond
// by a thread of its own until the connection is cut (or Stop). The watch
// weighs a connection at the start of a pass, once kMqPeerCheckEvery has
// passed since it last did: how late that pass comes is this build's and
// this machine's load's, and the samples show when it came. A sample finds
// the watch's thread asleep in its wait for events, or not; the kernel's
// count of the thread's sleeps tells whether it woke between two samples
// that found it there, however short the pass between. (A wake for data
// that libzmq read before the watch looked puts the thread back to sleep
// in the same wait, and counts too: the look it was due is lost as well.)
class cReadTimeline
{
public:
    using Clock = std::chrono::steady_clock;

    // The connection from the peer's port to the publisher's, sampled once
    // here: Seen() tells whether it was found established.
    cReadTimeline(unsigned port, unsigned peerPort, pid_t watch)
        : mPort(port), mPeerPort(peerPort), mWatch(watch), mSamples{Take()}, mSeen(mSamples.front().open)
    {
        if (mSeen)
            mThread = std::thread([this] { Run(); });
    }
    ~cReadTimeline() { Stop(); }
    cReadTimeline(const cReadTimeline&) = delete;
    cReadTimeline& operator=(const cReadTimeline&) = delete;

    bool Seen() const { return mSeen; }
    void Stop()
    {
        mSampling = false;
        if (mThread.joinable())
            mThread.join();
    }

    // The rest after Stop. What libzmq had read when sampling started, and
    // at the last sample before the cut.
    long FirstRead() const { return mSamples.front().read; }
    long LastRead() const
    {
        const auto open = std::find_if(mSamples.rbegin(), mSamples.rend(), [](const Sample& x) { return x.open; });
        return open != mSamples.rend() ? open->read : FirstRead();
    }

    // How the watch let the connection be, `due` after libzmq had read more
    // than `bytes`: it woke after that and slept again with the connection
    // open, or it slept on in one wait while libzmq read more. Empty when
    // neither was seen.
    std::string Lapse(long bytes, Clock::duration due) const
    {
        const auto end = mSamples.end();
        const auto past = std::find_if(mSamples.begin(), end, [&](const Sample& x) { return x.read > bytes; });
        const auto late = std::find_if(past, end, [&](const Sample& x) { return x.at >= past->at + due; });
        // Asleep once the look was due: whatever wakes it next begins a pass
        // that weighs the connection. A sample reads the connection before
        // it looks at the thread, the next one after.
        const auto asleep = late == end ? end : std::find_if(late + 1, end, Asleep);
        if (asleep == end || asleep + 1 == end)
            return "";
        const long base = (asleep + 1)->read;
        for (auto x = asleep + 2; x != end; ++x) {
            if (Asleep(*x) && x->sleepsBefore > asleep->sleepsAfter && x + 1 != end && (x + 1)->open)
                return "the watch woke and slept again, leaving it open";
            if (Asleep(*x) && x->sleepsBefore == asleep->sleepsAfter && x->read > base)
                return "the watch slept on while libzmq read " + std::to_string(x->read - base) + " bytes more";
        }
        return "";
    }

private:
    // Taken in this order.
    struct Sample
    {
        long read;            // by libzmq so far; -1 once the connection is no longer established
        bool open;            // read >= 0
        long sleepsBefore;    // the watch's thread's sleeps so far
        bool waiting;         // it was asleep in its wait for events
        long sleepsAfter;     // its sleeps so far once more
        Clock::time_point at; // the sample's end
    };

    // The thread was asleep in one wait for events from before the sample's
    // first count of its sleeps to its second: no sleep began between.
    static bool Asleep(const Sample& x) { return x.waiting && x.sleepsBefore >= 0 && x.sleepsBefore == x.sleepsAfter; }

    Sample Take() const
    {
        Sample x{};
        x.read = testsupport::TcpLoopbackBytesTaken(mPort, mPeerPort);
        x.open = x.read >= 0;
        x.sleepsBefore = testsupport::ThreadSleeps(getpid(), mWatch);
        x.waiting = WaitsForEvents(mWatch);
        x.sleepsAfter = testsupport::ThreadSleeps(getpid(), mWatch);
        x.at = Clock::now();
        return x;
    }

    void Run()
    {
        while (mSamples.back().open && mSampling) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mSamples.push_back(Take());
        }
    }

    const unsigned mPort;
    const unsigned mPeerPort;
    const pid_t mWatch;
    std::vector<Sample> mSamples; // the thread's until Stop
    const bool mSeen;
    std::atomic<bool> mSampling{true};
    std::thread mThread;
};

class MqPubHandlerTest : public testsupport::cRunRootTest
{
protected:
    void TearDown() override
    {
        MqPubHandler::DestroyMq(&mSock);
    }

    // Publishes with send() until the subscriber gets a message (a new
    // subscription takes a moment to reach the publisher); returns it.
    static Frames Exchange(cRawZmqSocket& sub, const std::function<bool()>& send)
    {
        Frames got;
        testsupport::ResendUntil(
            [&] { send(); }, [&] { return !(got = sub.Recv(Millis(0))).empty(); }, Millis(5000),
            Millis(10));
        return got;
    }

    // Binds mSock to states.ipc and connects a raw subscriber to all topics.
    std::unique_ptr<cRawZmqSocket> BindWithSubscriber()
    {
        mSock = MqPubHandler::BindMqOverIpc("states.ipc", nullptr);
        EXPECT_NE(mSock, nullptr);
        auto sub = std::make_unique<cRawZmqSocket>(ZMQ_SUB);
        EXPECT_TRUE(sub->Connect(MqIpcEndpoint("states.ipc")));
        sub->Subscribe("");
        return sub;
    }

    MqSock_t* mSock = nullptr;
};

TEST_F(MqPubHandlerTest, SendJsonPublishesTopicAndTextFrames)
{
    std::unique_ptr<cRawZmqSocket> subscriber = BindWithSubscriber();
    ASSERT_NE(mSock, nullptr);
    cRawZmqSocket& sub = *subscriber;
    const char* json = "{\"Value\":511,\"ValueInPrcnt\":5000,\"Mute\":false}";
    Frames got = Exchange(sub, [&] { return MqPubHandler::SendJson(mSock, "HwmVolume", json); });
    EXPECT_EQ(got, (Frames{"HwmVolume", json}));
}

struct Uint32Case
{
    uint32_t value;
    const char* text;
};

class SendUint32 : public MqPubHandlerTest, public ::testing::WithParamInterface<Uint32Case>
{
};

TEST_P(SendUint32, ValueTravelsAsDecimalText)
{
    std::unique_ptr<cRawZmqSocket> subscriber = BindWithSubscriber();
    ASSERT_NE(mSock, nullptr);
    cRawZmqSocket& sub = *subscriber;
    Frames got = Exchange(sub, [&] {
        return MqPubHandler::SendUint32(mSock, "HwmCount", GetParam().value);
    });
    EXPECT_EQ(got, (Frames{"HwmCount", GetParam().text}));
}

INSTANTIATE_TEST_SUITE_P(Values, SendUint32,
                         ::testing::Values(Uint32Case{7, "7"}, Uint32Case{42, "42"},
                                           Uint32Case{0, "0"},
                                           Uint32Case{4294967295u, "4294967295"}));

TEST_F(MqPubHandlerTest, BinaryFramesFollowTheTopicAsOneMessage)
{
    std::unique_ptr<cRawZmqSocket> subscriber = BindWithSubscriber();
    ASSERT_NE(mSock, nullptr);
    cRawZmqSocket& sub = *subscriber;
    // -990 as a little-endian int16, an empty frame, bytes with zeros inside.
    const std::string invalid("\x22\xfc", 2);
    const std::string zeros("a\0b\0", 4);
    const MqBytes frames[] = {{invalid.data(), invalid.size()}, {nullptr, 0}, {zeros.data(), zeros.size()}};
    Frames got = Exchange(sub, [&] { return MqPubHandler::SendBinaryFrames(mSock, "LoudnessData", frames, 3); });
    EXPECT_EQ(got, (Frames{"LoudnessData", invalid, "", zeros}));
    while (!sub.Recv(Millis(20)).empty()) { // the resent copies
    }
    got = Exchange(sub, [&] { return MqPubHandler::SendBinaryFrames(mSock, "Alone", nullptr, 0); });
    EXPECT_EQ(got, (Frames{"Alone"}));
}

TEST_F(MqPubHandlerTest, NullArgumentsSendNothingNotEvenATopicFrame)
{
    std::unique_ptr<cRawZmqSocket> subscriber = BindWithSubscriber();
    ASSERT_NE(mSock, nullptr);
    cRawZmqSocket& sub = *subscriber;
    // Wait until the subscription is through, then try every refused form,
    // then a good message: it must be the very next thing that arrives.
    Exchange(sub, [&] { return MqPubHandler::SendJson(mSock, "Ready", "{}"); });
    while (!sub.Recv(Millis(20)).empty()) {
    }
    EXPECT_FALSE(MqPubHandler::SendJson(mSock, "HwmVolume", nullptr));
    EXPECT_FALSE(MqPubHandler::SendJson(mSock, nullptr, "{}"));
    EXPECT_FALSE(MqPubHandler::SendJson(nullptr, "HwmVolume", "{}"));
    EXPECT_FALSE(MqPubHandler::SendUint32(mSock, nullptr, 1));
    EXPECT_FALSE(MqPubHandler::SendUint32(nullptr, "HwmCount", 1));
    const MqBytes missing[] = {{"ab", 2}, {nullptr, 1}};
    EXPECT_FALSE(MqPubHandler::SendBinaryFrames(mSock, "HwmMeter", missing, 2));
    EXPECT_FALSE(MqPubHandler::SendBinaryFrames(mSock, nullptr, missing, 1));
    EXPECT_FALSE(MqPubHandler::SendBinaryFrames(mSock, "HwmMeter", nullptr, 1));
    EXPECT_FALSE(MqPubHandler::SendBinaryFrames(nullptr, "HwmMeter", missing, 1));
    ASSERT_TRUE(MqPubHandler::SendJson(mSock, "After", "{}"));
    EXPECT_EQ(sub.Recv(Millis(5000)), (Frames{"After", "{}"}));
}

TEST_F(MqPubHandlerTest, SecondBindAddsEndpointToSameSocket)
{
    const unsigned port = FreeTcpPort();
    ASSERT_NE(port, 0u);
    mSock = MqPubHandler::BindMqOverIpc("states.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverTcp("127.0.0.1", port, mSock), mSock);
    cRawZmqSocket local(ZMQ_SUB);
    cRawZmqSocket remote(ZMQ_SUB);
    ASSERT_TRUE(local.Connect(MqIpcEndpoint("states.ipc")));
    ASSERT_TRUE(remote.Connect(MqTcpEndpoint("127.0.0.1", port)));
    local.Subscribe("");
    remote.Subscribe("");
    auto send = [&] { return MqPubHandler::SendJson(mSock, "HwmMute", "{\"Mute\":true}"); };
    EXPECT_EQ(Exchange(local, send), (Frames{"HwmMute", "{\"Mute\":true}"}));
    EXPECT_EQ(Exchange(remote, send), (Frames{"HwmMute", "{\"Mute\":true}"}));
}

TEST_F(MqPubHandlerTest, FailedTcpBindKeepsPassedSocketAndItsIpcEndpoint)
{
    const unsigned port = FreeTcpPort();
    ASSERT_NE(port, 0u);
    cRawZmqSocket holder(ZMQ_PUB);
    ASSERT_TRUE(holder.Bind(MqTcpEndpoint("127.0.0.1", port))); // port now in use
    mSock = MqPubHandler::BindMqOverIpc("states.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverTcp("127.0.0.1", port, mSock), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverTcp("127.0.0.1", port, nullptr), nullptr);
    cRawZmqSocket sub(ZMQ_SUB);
    ASSERT_TRUE(sub.Connect(MqIpcEndpoint("states.ipc")));
    sub.Subscribe("");
    EXPECT_EQ(Exchange(sub, [&] { return MqPubHandler::SendJson(mSock, "HwmStill", "{}"); }),
              (Frames{"HwmStill", "{}"}));
}

TEST_F(MqPubHandlerTest, BindRefusals)
{
    EXPECT_EQ(MqPubHandler::BindMqOverIpc(nullptr, nullptr), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverTcp(nullptr, 2000, nullptr), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverTcp("127.0.0.1", 0, nullptr), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverIpc("no/such/folder.ipc", nullptr), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverTcp("not an address", 2000, nullptr), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverUdp("127.0.0.1", 2000, nullptr), nullptr);
    EXPECT_EQ(MqPubHandler::BindMqOverUdp(nullptr, 0, nullptr), nullptr);
}

TEST_F(MqPubHandlerTest, DestroyMqClearsHandleAndIgnoresNull)
{
    mSock = MqPubHandler::BindMqOverIpc("states.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    MqPubHandler::DestroyMq(&mSock);
    EXPECT_EQ(mSock, nullptr);
    MqPubHandler::DestroyMq(&mSock);
    EXPECT_EQ(mSock, nullptr);
    MqPubHandler::DestroyMq(nullptr);
}

// libzmq sends a socket's monitor events blocking, from the context's
// background threads: a watched socket that outlives the drop watch (tests
// reset the singletons before their sockets close) must not leave an event
// without a reader, or every later socket of the process goes deaf.
TEST_F(MqPubHandlerTest, PublisherOutlivingTheDropWatchLeavesLaterSocketsWorking)
{
    {
        std::unique_ptr<cRawZmqSocket> first = BindWithSubscriber();
        ASSERT_NE(mSock, nullptr);
        ASSERT_EQ(Exchange(*first, [&] { return MqPubHandler::SendJson(mSock, "First", "{}"); }),
                  (Frames{"First", "{}"}));
        SingletonRegistry::ResetAll();
    } // the peer leaves after the watch: a drop event for nobody
    MqPubHandler::DestroyMq(&mSock);

    mSock = MqPubHandler::BindMqOverIpc("later.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    cRawZmqSocket later(ZMQ_SUB);
    ASSERT_TRUE(later.Connect(MqIpcEndpoint("later.ipc")));
    later.Subscribe("");
    EXPECT_EQ(Exchange(later, [&] { return MqPubHandler::SendJson(mSock, "Later", "{}"); }),
              (Frames{"Later", "{}"}));
}

// Publishers keep their socket in an MqSockPtr: resetting it must end the
// watch before the socket goes, as DestroyMq does, or the monitor lives on
// while libzmq tears the socket down and a peer leaving then reports into
// an ending context (a leak at exit).
TEST_F(MqPubHandlerTest, PublisherHeldByMqSockPtrEndsItsWatchWhenReset)
{
    MqSockPtr held(MqPubHandler::BindMqOverIpc("held.ipc", nullptr));
    ASSERT_NE(held, nullptr);
    zsock_t* raw = held.get();
    cMqDropWatch* watch = cMqDropWatch::GetInstance();
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->IsWatching(raw));
    held.reset();
    EXPECT_FALSE(watch->IsWatching(raw));
}

// The watch's thread logs through the program's log gates until the watch
// is deleted, so the gates are made before it and exit deletes them after
// it. Made by the thread's first refusal instead, they were deleted first
// at exit while a crowd was still being refused (a use after free seen in a
// crowd test's stop).
TEST_F(MqPubHandlerTest, TheLogGatesTheWatchsThreadUsesOutliveIt)
{
    SingletonRegistry::ResetAll();
    ASSERT_NE(cMqDropWatch::GetInstance(), nullptr);
    const std::vector<std::string> live = SingletonRegistry::LiveObjects();
    const auto watch = std::find(live.begin(), live.end(), "cMqDropWatch");
    const auto gates = std::find(live.begin(), live.end(), "cLogRates");
    ASSERT_NE(watch, live.end());
    std::string order;
    for (const std::string& name : live)
        order += name + " ";
    EXPECT_LT(gates, watch) << "made, oldest first: " << order;
}

// The watch's thread has a name of its own among the program's threads.
TEST_F(MqPubHandlerTest, TheWatchsThreadIsNamed)
{
    MqSockPtr held(MqPubHandler::BindMqOverIpc("named.ipc", nullptr));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(testsupport::ThreadsNamed(getpid(), kMqWatchThreadName).size(), 1u);
}

// libzmq 4.3.4 aborts the whole program (an assertion in its session code)
// when a socket closed without a linger is half-way through writing a
// message of several frames to a peer, and that peer's connection ends
// before the close is through: the usual state of a unit shutting down,
// where every program closes its publishers while its subscribers go.
// Here the subscriber never reads, so the publisher is always stuck inside
// a 100 KB frame when both close. Run in a child: the abort comes from a
// libzmq thread, at any time after the close.
TEST_F(MqPubHandlerTest, ClosingWhileAFrameIsHalfWrittenAndTheSubscriberLeavesKeepsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string big(100 * 1000, 'b');
    const MqBytes frames[] = {{big.data(), big.size()}, {"x", 1}};
    auto cycles = [&] {
        for (int i = 0; i < 40; ++i) {
            const std::string name = "closing" + std::to_string(i) + ".ipc";
            MqSock_t* sock = MqPubHandler::BindMqOverIpc(name.c_str(), nullptr);
            cRawZmqSocket sub(ZMQ_SUB);
            if (sock == nullptr || !sub.Connect(MqIpcEndpoint(name.c_str())) || !sub.Subscribe(""))
                std::_Exit(2);
            if (Exchange(sub, [&] { return MqPubHandler::SendJson(sock, "Ready", "{}"); }).empty())
                std::_Exit(3);
            for (int k = 0; k < 40; ++k)
                MqPubHandler::SendBinaryFrames(sock, "Big", frames, 2);
            MqPubHandler::DestroyMq(&sock);
        } // the subscriber closes here, while the publisher's close goes on
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::_Exit(0);
    };
    EXPECT_EXIT(cycles(), ::testing::ExitedWithCode(0), "");
}

// Whether a listener takes connections on endpoint now.
bool Listening(const std::string& endpoint)
{
    sockaddr_storage address{};
    socklen_t length = 0;
    const int fd = testsupport::cZmtpWire::Socket(endpoint, &address, &length);
    const bool taken = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (fd >= 0)
        close(fd);
    return taken;
}

// A publisher bound on `name` whose one subscriber, peer, reads nothing,
// sent to until the kernel's buffers are full and eight messages more wait:
// it is half-way through a message of two frames. Null when it could not
// be brought there.
MqSock_t* StuckInAMessage(const char* name, testsupport::cRawZmtpSubscriber* peer)
{
    static const std::string big(100 * 1000, 'b');
    const MqBytes frames[] = {{big.data(), big.size()}, {"x", 1}};
    MqSock_t* sock = MqPubHandler::BindMqOverIpc(name, nullptr);
    if (sock == nullptr || !peer->Connect(MqIpcEndpoint(name), Millis(5000)) || !peer->Subscribe({""}) ||
        !testsupport::WaitUntil(
            [&] {
                MqPubHandler::SendBinaryFrames(sock, "Big", frames, 2);
                return peer->Waiting() > big.size();
            },
            Millis(10000), Millis(10))) {
        MqPubHandler::DestroyMq(&sock);
        return nullptr;
    }
    for (int i = 0; i < 8; ++i)
        MqPubHandler::SendBinaryFrames(sock, "Big", frames, 2);
    return sock;
}

// What the program above can still meet, made certain: libzmq's reaper
// (which finishes a closed socket's side of each connection) held still
// after the close, the subscriber that never reads leaves long after the
// linger's time, its connection half-way through a message of two frames.
// libzmq's linger timer made the connection's queue unreadable while the
// connection lived on, waiting for the reaper, and the subscriber's end
// then aborted the program ("Resource temporarily unavailable
// (src/session_base.cpp:260)", seen on loaded cores); the drop watch now
// ends the connection before that timer, its queue still readable.
TEST_F(MqPubHandlerTest, AClosedPublishersSubscriberLeavingWhileLibzmqLagsKeepsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        testsupport::cRawZmtpSubscriber peer;
        MqSock_t* sock = StuckInAMessage("held.ipc", &peer);
        const std::vector<pid_t> reaper = testsupport::ThreadsNamed(getpid(), "ZMQbg/Reaper");
        if (sock == nullptr || reaper.size() != 1)
            std::_Exit(3);
        MqPubHandler::DestroyMq(&sock);
        // The reaper has passed the close on once the listener is gone;
        // libzmq's I/O thread then starts the connection's end.
        if (!testsupport::WaitUntil([] { return !Listening(MqIpcEndpoint("held.ipc")); },
                                    Millis(10000)))
            std::_Exit(4);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        testsupport::cThreadHold hold;
        if (!hold.Hold(reaper.front()))
            std::_Exit(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(kMqCloseLingerMs + 300));
        peer.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hold.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// The same state, but the drop watch's thread held up past libzmq's linger
// timer, and libzmq's reaper with it, so that the connection's queue stays
// unreadable for a while: the watch's cut, made then, ended a connection
// half-way through a message of two frames and the program aborted. A cut
// the watch comes to that late is left to libzmq's timer.
TEST_F(MqPubHandlerTest, AClosedPublishersConnectionTheWatchComesToLateIsLeftToLibzmq)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        testsupport::cRawZmtpSubscriber peer;
        MqSock_t* sock = StuckInAMessage("late.ipc", &peer);
        const std::vector<pid_t> reaper = testsupport::ThreadsNamed(getpid(), "ZMQbg/Reaper");
        const std::vector<pid_t> watch = testsupport::ThreadsNamed(getpid(), kMqWatchThreadName);
        if (sock == nullptr || reaper.size() != 1 || watch.size() != 1)
            std::_Exit(3);
        MqPubHandler::DestroyMq(&sock);
        testsupport::cThreadHold watchHold;
        if (!watchHold.Hold(watch.front()))
            std::_Exit(4);
        if (!testsupport::WaitUntil([] { return !Listening(MqIpcEndpoint("late.ipc")); }, Millis(10000)))
            std::_Exit(5);
        testsupport::cThreadHold reaperHold;
        if (!reaperHold.Hold(reaper.front()))
            std::_Exit(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        watchHold.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reaperHold.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// What a publisher sent just before its close still reaches a subscriber
// that reads: the drop watch ends a closed publisher's connections only
// after libzmq had the linger's time to write what the socket held (ended
// at once, most of it is lost). That time is the program's threads' on
// the cores: a shortfall while they waited for a core most of it is the
// machine's, and is reported, not failed.
TEST_F(MqPubHandlerTest, WhatAPublisherSentJustBeforeItsCloseReachesASubscriberThatReads)
{
    constexpr double kMachinesShare = 0.5;
    std::unique_ptr<cRawZmqSocket> subscriber = BindWithSubscriber();
    ASSERT_NE(mSock, nullptr);
    ASSERT_EQ(Exchange(*subscriber, [&] { return MqPubHandler::SendJson(mSock, "Ready", "{}"); }),
              (Frames{"Ready", "{}"}));
    while (!subscriber->Recv(Millis(20)).empty()) { // the resent copies
    }
    const std::string big(100 * 1000, 'b');
    constexpr int kSent = 20;
    const testsupport::cRunnableWait load(getpid());
    for (int i = 0; i < kSent; ++i) {
        const std::string number = std::to_string(i);
        const MqBytes frames[] = {{big.data(), big.size()}, {number.data(), number.size()}};
        ASSERT_TRUE(MqPubHandler::SendBinaryFrames(mSock, "Big", frames, 2));
    }
    MqPubHandler::DestroyMq(&mSock);
    std::this_thread::sleep_for(std::chrono::milliseconds(kMqCloseLingerMs));
    const double waited = load.Share();
    int came = 0;
    for (; came < kSent; ++came) {
        const Frames got = subscriber->Recv(Millis(2000));
        if (got.size() != 3)
            break;
        EXPECT_EQ(got[1].size(), big.size());
        EXPECT_EQ(got[2], std::to_string(came));
    }
    if (came < kSent && waited >= kMachinesShare)
        std::cout << came << " of " << kSent << " messages came; a thread of the program waited for a core "
                  << waited * 100 << " % of the close's time\n";
    else
        EXPECT_EQ(came, kSent) << "a thread of the program waited for a core " << waited * 100
                               << " % of the close's time";
}

// The other side of putting libzmq's linger timer off: a subscriber that
// left just before the close, messages still queued for it. Its session
// has no connection left and takes the close's linger with its queue
// unread, so only the timer ends it (an infinite linger made the context's
// end at the program's exit wait for good). libzmq's I/O thread is held
// while the subscriber leaves and the publisher closes, so it meets the
// end first and the close after.
TEST_F(MqPubHandlerTest, AClosedPublishersSubscriberThatLeftJustBeforeLetsTheProgramEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        alarm(20); // a program that cannot end ends here
        testsupport::cRawZmtpSubscriber peer;
        MqSock_t* sock = StuckInAMessage("left.ipc", &peer);
        std::vector<std::unique_ptr<testsupport::cThreadHold>> holds;
        for (pid_t io : testsupport::ThreadsNamed(getpid(), "ZMQbg/IO/0")) {
            holds.push_back(std::make_unique<testsupport::cThreadHold>());
            if (!holds.back()->Hold(io))
                std::_Exit(3);
        }
        if (sock == nullptr || holds.empty())
            std::_Exit(4);
        peer.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MqPubHandler::DestroyMq(&sock);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holds.clear();
        // The program's end: the watch, then the context.
        SingletonRegistry::ResetAll();
        zsys_shutdown();
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// Distinct subscriptions of the longest topic our subscribers send: libzmq
// would keep every one of them, kilobytes each, for as long as the peer
// stays. Past its budget the peer's connection is dropped; the subscriber
// beside it keeps receiving.
TEST_F(MqPubHandlerTest, APeerPastItsSubscriptionBudgetIsDroppedAndTheOtherSubscribersKeepReceiving)
{
    std::unique_ptr<cRawZmqSocket> subscriber = BindWithSubscriber();
    ASSERT_NE(mSock, nullptr);
    const auto send = [&] { return MqPubHandler::SendJson(mSock, "HwmVolume", "{}"); };
    ASSERT_EQ(Exchange(*subscriber, send), (Frames{"HwmVolume", "{}"}));

    testsupport::cRawZmtpSubscriber peer;
    ASSERT_TRUE(peer.Connect(MqIpcEndpoint("states.ipc"), Millis(5000)));
    std::vector<std::string> topics;
    for (int i = 0; i < 4; ++i)
        topics.push_back(std::to_string(i) + std::string(126, 't'));
    // Four times the budget, sent while the publisher publishes (and reads
    // the subscriptions at each send); a dropped connection fails the next
    // subscription sent on it.
    int sent = 0;
    const bool dropped = testsupport::WaitUntil(
        [&] {
            (void)send();
            for (std::string& topic : topics)
                topic[1] = static_cast<char>('a' + sent % 26), topic[2] = static_cast<char>('a' + sent / 26 % 26);
            sent += 4;
            return !peer.Subscribe(topics) || sent * 128 > 4 * static_cast<int>(kMqPeerBudget);
        },
        Millis(10000), Millis(1)) && !peer.IsConnected();
    EXPECT_TRUE(dropped) << sent << " subscriptions of 128 bytes taken";
    subscriber->Recv(Millis(0)); // what the resends left
    std::vector<std::string> got;
    EXPECT_TRUE(testsupport::ResendUntil([&] { (void)MqPubHandler::SendJson(mSock, "HwmVolume", "{\"After\":1}"); },
                                         [&] { return (got = subscriber->Recv(Millis(0))) ==
                                                      Frames{"HwmVolume", "{\"After\":1}"}; },
                                         Millis(5000), Millis(10)));
}

// The same flood over TCP, to a publisher whose owner sends all the time, as
// a busy program does: libzmq files what the peer sent inside each call on
// the socket, for as long as more keeps coming, before the owner reads any
// of it. The drop watch cuts the peer at its first look after libzmq read
// past the budget, the slack and a read of libzmq's that the owner had not
// been handed yet, however late on loaded cores that look comes. An owner
// that reads what was filed between its sends may count the peer past its
// budget first; one that only sends leaves the cut to the watch alone.
struct FloodCase
{
    const char* name;
    bool serves; // the owner reads what libzmq filed between its sends
};

void PrintTo(const FloodCase& row, std::ostream* out)
{
    *out << row.name;
}

class SubscriptionFloodOverTcp : public MqPubHandlerTest, public ::testing::WithParamInterface<FloodCase>
{
};

TEST_P(SubscriptionFloodOverTcp, IsDroppedWithinItsBudgetWhileTheOwnerSends)
{
    const unsigned port = FreeTcpPort();
    mSock = MqPubHandler::BindMqOverTcp("127.0.0.1", port, nullptr);
    ASSERT_NE(mSock, nullptr);
    const std::vector<pid_t> watch = testsupport::ThreadsNamed(getpid(), kMqWatchThreadName);
    ASSERT_EQ(watch.size(), 1u);
    // What the samples below tell apart: the watch sleeping in its wait.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return WaitsForEvents(watch[0]); }, Millis(60000)))
        << "the watch's thread was never seen in its wait";
    // The first local peer over TCP is judged once the watch has read the
    // host's descriptor tables (MqPeerSource.h), its handshake held
    // meanwhile: on loaded cores of a sanitizer build one reading outlasted
    // the handshake's limit (kMqHandshakeLimitMs), and the publisher ended
    // the connection. A libzmq subscriber connects again by itself; so does
    // this peer, the wait only ending a hang.
    testsupport::cRawZmtpSubscriber peer;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return peer.Connect("tcp://127.0.0.1:" + std::to_string(port), Millis(5000)); }, Millis(60000),
        Millis(100)));
    cReadTimeline timeline(port, peer.LocalPort(), watch[0]);
    ASSERT_TRUE(timeline.Seen()) << "the connection is not in the kernel's socket table";
    // Far more than any budget: the flood ends when the peer is dropped.
    constexpr long kFlood = 200000;
    std::atomic<long> sent{0};
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        std::vector<std::string> topics(100, std::string(127, 't'));
        while (sent < kFlood) {
            for (std::string& topic : topics) {
                const std::string serial = std::to_string(sent++);
                topic.replace(0, serial.size(), serial);
            }
            if (!peer.Subscribe(topics))
                break;
        }
        flooding = false;
    });
    void* handle = zsock_resolve(mSock);
    long read = 0;
    while (flooding) {
        if (GetParam().serves)
            read += cMqPublishers::Serve(mSock);
        (void)zmq_send(handle, "HwmVolume", 9, ZMQ_DONTWAIT);
    }
    flood.join();
    timeline.Stop();
    // What libzmq filed before the drop and the owner had not read yet.
    (void)testsupport::WaitUntil(
        [&] {
            const int more = cMqPublishers::Serve(mSock);
            read += more;
            return more == 0;
        },
        Millis(1000), Millis(20));
    EXPECT_FALSE(peer.IsConnected()) << sent << " subscriptions sent";
    // The owner reads each subscription filed, and its cancellation by
    // libzmq when the connection ends.
    const long filed = read / 2;
    // The watch drops the connection at its first look after what the
    // ledger sees of it passed its budget and slack: a subscription of 127
    // characters is 128 bytes on the account and 130 on the wire, after the
    // handshake. What the ledger sees may lag what libzmq read by one read
    // of libzmq's (kLibzmqReadBatch): libzmq hands the socket a few messages
    // of a read at a time (ZMQ_RCVHWM), and once the owner has read what the
    // socket held, the rest is taken as seen (cMqPeerLedger::Settle). Past
    // all that, the watch's next look is due kMqPeerCheckEvery after its
    // last at the latest (its wait ends on the millisecond after): it does
    // not sleep on past it while libzmq reads, and the look ends with the
    // connection cut, however late on loaded cores it comes (on two loaded
    // cores of the ThreadSanitizer build the watch was seen not to look for
    // 500 ms).
    constexpr long kLibzmqReadBatch = 8192;
    const long past = timeline.FirstRead() + static_cast<long>(kMqPeerBudget + kMqPeerReadSlack) / 128 * 130 +
                      kLibzmqReadBatch;
    const std::string lapse = timeline.Lapse(past, kMqPeerCheckEvery + std::chrono::milliseconds(2));
    EXPECT_TRUE(lapse.empty()) << "libzmq read more than " << past << " bytes (" << timeline.LastRead()
                               << " before the cut), and " << lapse << "; it filed " << filed
                               << " subscriptions of " << sent << " sent";
}

INSTANTIATE_TEST_SUITE_P(Owners, SubscriptionFloodOverTcp,
                         ::testing::Values(FloodCase{"ServesBetweenSends", true}, FloodCase{"OnlySends", false}),
                         [](const ::testing::TestParamInfo<FloodCase>& row) { return std::string(row.param.name); });

// A peer that connects and leaves over and over, to a publisher that sends
// nothing meanwhile: libzmq frees each ended connection only when the
// socket's owner calls it, which its thread's loop does every
// kMqServeEvery. Held meanwhile: what a tenth of a second of such peers
// leaves. Past its source's burst the peer is refused in its handshake
// (MqPeerLedger.h), which holds nothing either.
TEST_F(MqPubHandlerTest, ConnectionsThatEndAreFreedByTheLoopOfAPublisherThatSendsNothing)
{
    mSock = MqPubHandler::BindMqOverIpc("quiet.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    EXPECT_EQ(cMqPublishers::OwnCount(), 1);
    const size_t before = MqHeapInUse();
    unsigned taken = 0;
    for (int i = 0; i < 300; ++i) {
        testsupport::cRawZmtpSubscriber peer;
        taken += peer.Connect(MqIpcEndpoint("quiet.ipc"), Millis(1000)) ? 1 : 0;
        (void)cMqPublishers::ServeOwn();
    }
    EXPECT_GE(taken, kMqSourceBurst);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            (void)cMqPublishers::ServeOwn();
            return MqHeapInUse() < before + 1024 * 1024;
        },
        Millis(5000), Millis(20)))
        << "held " << (MqHeapInUse() - before) / 1024 << " KiB after 300 peers";
}

// A thread's serve reads kMqServeMessages among its publishers, an even
// share each: what the quiet ones leave of theirs goes to one with more
// waiting (a front panel serves five publishers, and a crowd on one of them
// was read a fifth as fast as the thread may read, its newcomers held for
// seconds meanwhile).
TEST_F(MqPubHandlerTest, AServeGivesWhatQuietPublishersLeaveToOneWithMoreWaiting)
{
    mSock = MqPubHandler::BindMqOverIpc("busy.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    std::vector<MqSockPtr> quiet;
    for (int i = 0; i < 4; ++i) {
        quiet.emplace_back(MqPubHandler::BindMqOverIpc(("quiet" + std::to_string(i) + ".ipc").c_str(), nullptr));
        ASSERT_NE(quiet.back(), nullptr);
    }
    ASSERT_EQ(cMqPublishers::OwnCount(), 5);
    // Twice the serve's messages, in one write, within a connection's budget.
    constexpr int kSent = 2 * kMqServeMessages;
    testsupport::cRawZmtpSubscriber peer;
    ASSERT_TRUE(peer.Connect(MqIpcEndpoint("busy.ipc"), Millis(5000)));
    ASSERT_TRUE(peer.SubscribeAndCancel("a", kSent / 2));
    // libzmq moves what the peer sent into the socket while its owner calls
    // it; then the serve is due.
    void* handle = zsock_resolve(mSock);
    const auto until = std::chrono::steady_clock::now() + kMqServeEvery + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
        int events = 0;
        size_t size = sizeof events;
        (void)zmq_getsockopt(handle, ZMQ_EVENTS, &events, &size);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (void)cMqPublishers::ServeOwn();
    int left = 0;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            while (zframe_t* frame = zframe_recv_nowait(mSock)) {
                ++left;
                zframe_destroy(&frame);
            }
            return left >= kSent - kMqServeMessages;
        },
        Millis(5000), Millis(10)))
        << left << " left of " << kSent;
    EXPECT_EQ(kSent - left, kMqServeMessages) << "read by one serve";
}

// A subscriber that never reads, its own side holding next to nothing: the
// publisher queues at most kMqPublisherSendHwm messages for it (libzmq's
// default is 1000) and drops the rest for that subscriber alone.
TEST_F(MqPubHandlerTest, ASubscriberThatNeverReadsHoldsABoundedQueue)
{
    mSock = MqPubHandler::BindMqOverIpc("stalled.ipc", nullptr);
    ASSERT_NE(mSock, nullptr);
    cRawZmqSocket stalled(ZMQ_SUB);
    const int one = 1;
    const int small = 4096;
    ASSERT_EQ(zmq_setsockopt(stalled.Handle(), ZMQ_RCVHWM, &one, sizeof one), 0);
    ASSERT_EQ(zmq_setsockopt(stalled.Handle(), ZMQ_RCVBUF, &small, sizeof small), 0);
    ASSERT_TRUE(stalled.Connect(MqIpcEndpoint("stalled.ipc")));
    ASSERT_TRUE(stalled.Subscribe(""));
    const std::string document(16 * 1024, 'x');
    const auto send = [&] { return MqPubHandler::SendJson(mSock, "HwmVolume", document.c_str()); };
    ASSERT_EQ(Exchange(stalled, send).size(), 2u); // its subscription reached the publisher

    const size_t before = MqHeapInUse();
    constexpr int kSent = 1000;
    for (int i = 0; i < kSent; ++i)
        ASSERT_TRUE(send()) << i;
    const size_t held = MqHeapInUse() - std::min(before, MqHeapInUse());
    EXPECT_LT(held, 2 * kMqPublisherSendHwm * document.size())
        << "held " << held / 1024 << " KiB for " << kSent << " messages of " << document.size() / 1024 << " KiB";
}

// The owner's count of everything waiting on publisher sock, as
// cMqPublishers::Serve makes it: each subscription and cancellation on the
// account of the descriptor libzmq names (ZMQ_SRCFD), and the ledger
// settled once the socket is read to its end. The messages read that named
// descriptor fd.
int CountAsTheOwner(zsock_t* sock, cMqPeerLedger* ledger, int fd)
{
    int named = 0;
    for (;;) {
        zmq_msg_t msg;
        zmq_msg_init(&msg);
        if (zmq_msg_recv(&msg, zsock_resolve(sock), ZMQ_DONTWAIT) < 0) {
            zmq_msg_close(&msg);
            ledger->Settle();
            return named;
        }
        const int from = zmq_msg_get(&msg, ZMQ_SRCFD);
        const auto* data = static_cast<const unsigned char*>(zmq_msg_data(&msg));
        const size_t size = zmq_msg_size(&msg);
        named += from == fd ? 1 : 0;
        if (from >= 0 && size > 0 && data[0] == 1)
            (void)ledger->Subscribed(from, size - 1);
        else if (from >= 0 && size > 0 && data[0] == 0)
            (void)ledger->Cancelled(from, size - 1);
        zmq_msg_close(&msg);
    }
}

// Whether fd is the publisher's end of a connection on the IPC endpoint:
// a socket bound at its path, with a peer.
bool AcceptedOn(int fd, const std::string& endpoint)
{
    sockaddr_un own{};
    socklen_t size = sizeof own;
    sockaddr_un peer{};
    socklen_t peerSize = sizeof peer;
    return getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) == 0 && own.sun_family == AF_UNIX &&
           endpoint == std::string("ipc://") + own.sun_path &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
}

// A program started with its standard output to a file, opening no
// descriptor of this process (cProcess keeps some for its capture); ended
// (SIGTERM) and reaped at the end.
struct cSpawned
{
    cSpawned(const std::vector<std::string>& argv, const std::string& out)
    {
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~cSpawned()
    {
        if (pid > 0 && kill(pid, SIGTERM) == 0)
            (void)waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
};

// Descriptors held for the while, closed at the end.
struct cTakenDescriptors
{
    ~cTakenDescriptors()
    {
        for (const int fd : fds)
            close(fd);
    }
    std::vector<int> fds;
};

// libzmq names the descriptor each message came on, and may hand the owner
// a connection's last messages after the connection has ended and its
// descriptor has gone to a new connection: here one whose handshake the
// drop watch holds, the publisher's window of unseen connections being
// full. What the ended connection sent is not the new one's: the new one
// is served once the owner has seen the window's connection, not cut in
// its handshake for its predecessor's cancellations.
TEST_F(MqPubHandlerTest, AnEndedConnectionsLateMessagesAreNotTheHeldConnectionsThatTookItsDescriptor)
{
    MqPublisherShares windowOfOne;
    windowOfOne.unseenPeers = 1;
    auto ledger = std::make_shared<cMqPeerLedger>(windowOfOne);
    MqSockPtr sock(MqNewWatchedSock(ZMQ_XPUB, ledger));
    ASSERT_NE(sock, nullptr);
    const std::string endpoint = MqIpcEndpoint("late.ipc");
    ASSERT_EQ(zsock_bind(sock.get(), "%s", endpoint.c_str()), 0);
    const std::string topic(8, 'p');

    // A, served and seen: the owner counted its subscription.
    testsupport::cRawZmtpSubscriber a;
    ASSERT_TRUE(a.Connect(endpoint, Millis(5000)));
    ASSERT_TRUE(a.Subscribe({"a"}));
    int fd = -1;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            for (int n = 0; n < 1024 && fd < 0; ++n)
                fd = AcceptedOn(n, endpoint) ? n : -1;
            return fd >= 0 && CountAsTheOwner(sock.get(), ledger.get(), fd) > 0;
        },
        Millis(5000), Millis(10)));
    ino_t aInode = 0;
    ASSERT_TRUE(MqSocketInode(fd, &aInode));
    // C, served and unseen: the window is full.
    testsupport::cRawZmtpSubscriber c;
    ASSERT_TRUE(c.Connect(endpoint, Millis(5000)));

    // A cancels past its budget what it never subscribed, and leaves; libzmq
    // takes all of it into the socket, unread, and ends A.
    ASSERT_TRUE(a.Cancel(topic, static_cast<int>(2 * kMqPeerBudget / (topic.size() + 1))));
    a.Close();
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            int events = 0;
            size_t size = sizeof events;
            (void)zmq_getsockopt(zsock_resolve(sock.get()), ZMQ_EVENTS, &events, &size);
            ino_t inode = 0;
            return !MqSocketInode(fd, &inode) || inode != aInode;
        },
        Millis(5000), Millis(1)))
        << "A's connection did not end";

    // B, a new process, connects: its connection takes the descriptor A
    // had (the free ones below it are taken for the while), its handshake
    // held.
    cTakenDescriptors below;
    for (;;) {
        const int taken = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (taken < 0 || taken >= fd) {
            if (taken >= 0)
                close(taken);
            break;
        }
        below.fds.push_back(taken);
    }
    const std::string said = mRunRoot.Path() + "/b.out";
    cSpawned b({PEER_CROWD_EXE, "--connect", endpoint, "--seconds", "30", "--kind", "subscribed", "--topics", "1",
                "--count", "1", "--retry-ms", "60000"},
               said);
    ASSERT_GT(b.pid, 0);
    const bool took = testsupport::WaitUntil(
        [&] {
            ino_t inode = 0;
            return AcceptedOn(fd, endpoint) && MqSocketInode(fd, &inode) && inode != aInode;
        },
        Millis(5000), Millis(1));
    // The owner reads what A sent, naming A's descriptor, then everything,
    // until B's handshake has ended one way or the other.
    int late = 0;
    std::optional<testsupport::PeerCrowdFigures> f;
    (void)testsupport::WaitUntil(
        [&] {
            late += CountAsTheOwner(sock.get(), ledger.get(), fd);
            f = testsupport::LastPeerCrowdFigures(FileText(said));
            return f && f->made + f->refused > 0;
        },
        Millis(10000), Millis(5));
    ASSERT_TRUE(took) << "B's connection did not take A's descriptor";
    EXPECT_GT(late, 0) << "the owner read nothing of A's once B had its descriptor";
    ASSERT_TRUE(f) << FileText(said);
    EXPECT_EQ(f->made, 1) << "B: " << testsupport::LastPeerCrowdLine(FileText(said));
    EXPECT_EQ(f->refused, 0) << "B was cut in its handshake";
    (void)CountAsTheOwner(sock.get(), ledger.get(), fd);
    EXPECT_FALSE(c.Ended());
}

TEST_F(MqPubHandlerTest, SlotAndProbeIdAreKept)
{
    TestPublisher pub;
    EXPECT_EQ(pub.GetSlot(), -1);
    EXPECT_EQ(pub.GetProbeId(), 0);
    pub.SetSlot(0);
    pub.SetProbeId(2);
    EXPECT_EQ(pub.GetSlot(), 0);
    EXPECT_EQ(pub.GetProbeId(), 2);
}

} // namespace
