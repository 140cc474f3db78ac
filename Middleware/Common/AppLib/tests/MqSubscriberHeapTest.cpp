// A subscriber's memory under its ceiling: a peer whose message never ends,
// a program that grows in running. Its own test program, since the ceiling
// is the whole process's and the flood takes tens of seconds on busy cores.

#include "MqSubscriber.h"

#include "MessageFrames.h"
#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqHeapCeiling.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testsupport::Millis;

namespace {

constexpr size_t kMiB = 1u << 20;
// The headroom these tests give the ceiling (the unit's is wider).
constexpr size_t kHeadroom = 64 * kMiB;

// The drop watch made again, under a ceiling of kHeadroom that settles
// `settleMs` after its start.
void RestartWatch(int settleMs)
{
    cMqDropWatch::DeleteInstance();
    setenv("UNIT_MEMORY_HEADROOM_MB", std::to_string(kHeadroom / kMiB).c_str(), 1);
    setenv("UNIT_MEMORY_SETTLE_MS", std::to_string(settleMs).c_str(), 1);
    ASSERT_NE(cMqDropWatch::GetInstance(), nullptr);
}

// A subscriber connected to a hand-written peer on one of the unit's
// endpoints.
struct Connected
{
    void SetUp()
    {
        ASSERT_TRUE(root.Ok()) << root.Error();
        ASSERT_TRUE(peer.Listen(endpoint));
        ASSERT_TRUE(sub.Connect(endpoint.c_str()));
        ASSERT_TRUE(sub.Subscribe(""));
        ASSERT_TRUE(peer.Accept(Millis(5000)));
    }
    // Whether a message sent now reaches the subscriber on the connection
    // the peer holds.
    bool Heard(const std::string& topic)
    {
        MqMessage got;
        return testsupport::ResendUntil([&] { (void)peer.Send({topic, "1"}); },
                                        [&] { return sub.Poll(0) && sub.TryReceive(&got); }, Millis(10000),
                                        Millis(50)) &&
               FramesOf(got) == Frames{topic, "1"};
    }

    testsupport::cTestRunRoot root;
    const std::string endpoint = MqIpcEndpoint("dlbMetadataPub.ipc");
    testsupport::cRawZmtpPublisher peer;
    MqSubscriber sub;
};

// Waits until the watch has sampled the program's memory a few times more.
bool Sampled()
{
    cMqDropWatch* watch = cMqDropWatch::GetInstance();
    const uint64_t from = watch->MemorySamples();
    return testsupport::WaitUntil([&] { return watch->MemorySamples() >= from + 5; }, Millis(10000));
}

// A program that grows by more than the headroom in its start-up and then
// again by less than it in running (a large preset, then pages and
// history): the ceiling stands above the size it settled at, and its peers
// keep their connections.
TEST(MqSubscriberHeap, GrowthInRunningUnderTheHeadroomAboveTheSettledSizeKeepsThePeers)
{
    ASSERT_NO_FATAL_FAILURE(RestartWatch(3000));
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.SetUp());
    std::vector<std::unique_ptr<char[]>> held;
    const auto grow = [&held](size_t bytes) {
        held.emplace_back(new char[bytes]);
        std::memset(held.back().get(), 1, bytes);
    };
    grow(3 * kHeadroom / 4); // start-up
    ASSERT_TRUE(testsupport::WaitUntil([] { return cMqDropWatch::GetInstance()->MemoryCeiling() != 0; },
                                       Millis(10000)));
    grow(3 * kHeadroom / 4); // running
    ASSERT_TRUE(Sampled());
    EXPECT_TRUE(c.Heard("Still")) << "the peer's connection was dropped";
}

// A peer that sends one message of empty frames that never ends: libzmq
// keeps every frame (tens of bytes each for two on the wire) before the
// subscriber sees any. Past the heap's ceiling the drop watch drops the
// connection, libzmq gives back what it held and connects again, and the
// peer is heard on the new connection. The flood stops at four times the
// headroom, far past where the ceiling stands.
TEST(MqSubscriberHeap, AMessageThatNeverEndsIsDroppedAtTheHeapCeilingAndThePeerHeardAgain)
{
    ASSERT_NO_FATAL_FAILURE(RestartWatch(0));
    Connected c;
    ASSERT_NO_FATAL_FAILURE(c.SetUp());

    const size_t before = MqMemoryInUse();
    size_t peak = before;
    bool dropped = !c.peer.SendMore({"Open"});
    while (!dropped && peak < before + 4 * kHeadroom) {
        dropped = c.peer.SendMoreUnending(0, 100000) < 100000;
        peak = std::max(peak, MqMemoryInUse());
    }
    EXPECT_TRUE(dropped) << "the heap grew by " << (peak - before) / kMiB << " MiB";
    EXPECT_LT(peak, before + kHeadroom + 64 * kMiB) << "grown by " << (peak - before) / kMiB << " MiB";

    ASSERT_TRUE(c.peer.Accept(Millis(10000))) << "the subscriber did not connect again";
    EXPECT_TRUE(c.Heard("Back"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return MqMemoryInUse() < before + 16 * kMiB; }, Millis(20000)))
        << "still " << (MqMemoryInUse() - before) / kMiB << " MiB held";
}

} // namespace
