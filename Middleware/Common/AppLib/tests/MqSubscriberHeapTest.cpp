// A subscriber's heap under a peer whose message never ends: its own test
// program, since the ceiling is the whole process's and the flood takes
// tens of seconds on busy cores.

#include "MqSubscriber.h"

#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqHeapCeiling.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testsupport::Millis;
using Frames = std::vector<std::string>;

namespace {

Frames FramesOf(const MqMessage& message)
{
    Frames frames;
    for (size_t i = 0; i < message.FrameCount(); ++i)
        frames.push_back(message.Frame(i));
    return frames;
}

constexpr size_t kMiB = 1u << 20;

// A peer that sends one message of empty frames that never ends: libzmq
// keeps every frame (tens of bytes each for two on the wire) before the
// subscriber sees any. Past the heap's ceiling the drop watch drops the
// connection, libzmq gives back what it held and connects again, and the
// peer is heard on the new connection. The flood stops at four times the
// headroom, far past where the ceiling stands.
TEST(MqSubscriberHeap, AMessageThatNeverEndsIsDroppedAtTheHeapCeilingAndThePeerHeardAgain)
{
    testsupport::cTestRunRoot root;
    ASSERT_TRUE(root.Ok()) << root.Error();
    cMqDropWatch::DeleteInstance(); // its ceiling from this test's heap
    testsupport::cRawZmtpPublisher peer;
    const std::string endpoint = MqIpcEndpoint("dlbMetadataPub.ipc");
    ASSERT_TRUE(peer.Listen(endpoint));
    MqSubscriber sub;
    ASSERT_TRUE(sub.Connect(endpoint.c_str()));
    ASSERT_TRUE(sub.Subscribe(""));
    ASSERT_TRUE(peer.Accept(Millis(5000)));

    const size_t before = MqHeapInUse();
    size_t peak = before;
    bool dropped = !peer.SendMore({"Open"});
    while (!dropped && peak < before + 4 * kMqHeapHeadroom) {
        dropped = peer.SendMoreUnending(0, 100000) < 100000;
        peak = std::max(peak, MqHeapInUse());
    }
    EXPECT_TRUE(dropped) << "the heap grew by " << (peak - before) / kMiB << " MiB";
    EXPECT_LT(peak, before + kMqHeapHeadroom + 64 * kMiB) << "grown by " << (peak - before) / kMiB << " MiB";

    ASSERT_TRUE(peer.Accept(Millis(10000))) << "the subscriber did not connect again";
    MqMessage got;
    EXPECT_TRUE(testsupport::ResendUntil([&] { (void)peer.Send({"Back", "1"}); },
                                         [&] { return sub.Poll(0) && sub.TryReceive(&got); }, Millis(10000),
                                         Millis(50)));
    EXPECT_EQ(FramesOf(got), (Frames{"Back", "1"}));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return MqHeapInUse() < before + 16 * kMiB; }, Millis(20000)))
        << "still " << (MqHeapInUse() - before) / kMiB << " MiB held";
}

} // namespace
