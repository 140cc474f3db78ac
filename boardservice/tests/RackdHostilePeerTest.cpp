// Peers that try to make Rackd hold what it cannot.
//
// Memory: whoever binds the option card's address (TCP 2000 of
// 169.254.2.3), where Rackd connects, writes the wire itself and sends one
// message whose frames never end, each of 8 MiB. libzmq keeps every frame of
// a message until its last arrives, before Rackd or its subscriptions see
// any; the connection's frame limit (the card's states are documents of a
// few kilobytes) makes it refuse the first frame and end the connection.
// Rackd's peak resident memory stays where it was, it beats on, and it
// hears the same peer again on the connection it makes again.
//
// Descriptors: Rackd started under a soft limit far below its hard one, and
// more peers connected to its TCP states port than the soft limit allows.
// libzmq cannot take a connection past the limit (its I/O thread then spins
// on the listening socket); Rackd raises its soft limit to the hard one at
// start, so a subscriber that comes after them still gets its states.

#include "RackdProcessFixture.h"

#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RawZmtpPublisher.h"

#include <zmq.h>

#include <memory>

namespace {

using namespace testsupport;

constexpr size_t kFrameBytes = 8 << 20;
constexpr int kFrames = 6;
// What the attack may add to the peak: far below the 48 MiB it sends.
constexpr long kGrowthBoundKb = 16 * 1024;

class RackdHostilePeerTest : public cRackdProcessTest
{
protected:
    // Sends the ping until Rackd says it did not handle it: its subscription
    // to the peer carries messages.
    bool Heard(cRawZmtpPublisher& peer, const std::string& ping)
    {
        const std::string line = "Topic " + ping + " not handled";
        return ResendUntil([&] { (void)peer.Send({ping, "{}"}); }, [&] { return Logged(line) > 0; }, kTimeout,
                           Millis(200));
    }
};

TEST_F(RackdHostilePeerTest, AMessageOfLargeFramesThatNeverEndsIsRefusedAndThePeerHeardAgain)
{
    cRawZmtpPublisher peer;
    const std::string endpoint = MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kOptionCardStatesPort);
    // The previous test's peers may still be releasing the fixed port.
    ASSERT_TRUE(WaitUntil([&] { return peer.Listen(endpoint); }, kTimeout)) << endpoint;
    Options options;
    options.optionCard = false; // this peer stands in its place
    options.env = {MeasuredAsanOptions()};
    ASSERT_NO_FATAL_FAILURE(StartRackd(options));
    ASSERT_TRUE(peer.Accept(kTimeout)) << rackd.Describe();
    // Begins with a row Rackd subscribes on that connection and matches no
    // handler: each arrival is one "not handled" line.
    const std::string ping = std::string(mqnames::kTopicMXOptSDIStatus) + "Ping";
    ASSERT_TRUE(Heard(peer, ping + "-0")) << rackd.Describe();

    const long peakBefore = StatusKb(rackd.Pid(), "VmHWM");
    const size_t beats = peers.supervisor.CountBeats("Rackd");
    const int taken = peer.SendUnending(ping + "-Open", kFrameBytes, kFrames);
    const long growth = StatusKb(rackd.Pid(), "VmHWM") - peakBefore;
    EXPECT_LT(taken, kFrames) << "the connection took every frame";
    EXPECT_LT(growth, kGrowthBoundKb) << "peak resident memory grew by " << growth << " kB";
    ASSERT_TRUE(peer.Accept(kTimeout)) << "Rackd did not connect again\n" << rackd.Describe();
    ASSERT_TRUE(Heard(peer, ping + "-1")) << "the peer is not heard again\n" << rackd.Describe();
    EXPECT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") >= beats + 2; }, kTimeout));
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();
}

TEST_F(RackdHostilePeerTest, PeersPastTheSoftDescriptorLimitLeaveRoomForANewSubscriber)
{
    constexpr int kSoftLimit = 256;
    constexpr int kPeers = 300;
    Options options;
    options.launcher = {"prlimit", "--nofile=" + std::to_string(kSoftLimit) + ":4096", "--"};
    ASSERT_NO_FATAL_FAILURE(StartRackd(options));
    const long before = OpenDescriptors(rackd.Pid());
    std::vector<std::unique_ptr<cRawZmqSocket>> crowd;
    for (int i = 0; i < kPeers; ++i) {
        crowd.push_back(std::make_unique<cRawZmqSocket>(ZMQ_SUB));
        ASSERT_TRUE(crowd.back()->Subscribe("\x7f")); // no topic of Rackd's
        ASSERT_TRUE(crowd.back()->Connect(StatesTcp()));
    }
    // Rackd holds them all (past its start-up soft limit), or what it could
    // take before the deadline.
    (void)WaitUntil([&] { return OpenDescriptors(rackd.Pid()) >= before + kPeers; }, kTimeout);

    cRawZmqSocket late(ZMQ_SUB);
    ASSERT_TRUE(late.Subscribe("HwmVolume"));
    ASSERT_TRUE(late.Connect(StatesTcp()));
    std::vector<std::string> got;
    EXPECT_TRUE(ResendUntil(
        [&] { (void)peers.appServer.PublishJson("AppVolume", R"({"Value":101,"ValueInPrcnt":0,"Mute":false})"); },
        [&] {
            got = late.Recv(Millis(0));
            return !got.empty();
        },
        kTimeout, Millis(300)))
        << "descriptors " << OpenDescriptors(rackd.Pid()) << " (" << before << " before the peers)\n"
        << rackd.Describe();
    EXPECT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") > 0; }, kTimeout));
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();
}

} // namespace
