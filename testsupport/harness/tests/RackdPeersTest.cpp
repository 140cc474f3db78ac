// The fakes of Rackd's peers bind the endpoints Rackd connects to, each
// with its own socket (so a topic one peer sends arrives once), and a
// subscriber there hears them.

#include "harness/RackdPeers.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"

#include "MqEndpoint.h"
#include "MqNames.h"

#include <gtest/gtest.h>

using namespace harness;
using namespace testsupport;

namespace {

// Starts the fake peers and shows, endpoint by endpoint, that a subscriber hears the peer that
// should speak there and none of the others. For each row a fresh subscriber connects, the row's
// peer repeats a topic of its own until it arrives, then the other peers send theirs and the row's
// peer ends with a marker. Once the marker is in, the recorded messages with any other topic are
// counted. The timeout is an upper bound for a wait, not a delay.
constexpr Millis kTimeout(10000);

class RackdPeersTest : public cRunRootTest
{
};

TEST_F(RackdPeersTest, EachPeerIsHeardOnItsOwnEndpoints)
{
    UNIT_REQUIRE_SANDBOX();
    cRackdPeers peers;
    ASSERT_TRUE(peers.Start()) << peers.Error();
    using namespace mqnames;
    struct Row
    {
        cFakePeer* peer;
        std::string endpoint;
    };
    const std::vector<Row> rows = {
        {&peers.appServer, MqIpcEndpoint(kAppServer)},
        {&peers.appServer, MqTcpEndpoint(kMainBoardAddress, kAppServerPort)},
        {&peers.gpiHandler, MqIpcEndpoint(kGpiCmdHandlerPub)},
        {&peers.frontPanel, MqIpcEndpoint(kFpMeterPub)},
        {&peers.dolbyZoom, MqTcpEndpoint(kDolbyZoomAddress, kDolbyZoomPort)},
        {&peers.optionCard, MqTcpEndpoint(kOptionCardAddress, kOptionCardStatesPort)},
    };
    for (const Row& row : rows) {
        cSubRecorder sub;
        // ZeroMQ subscriptions match by prefix, so "Probe" lets in the topics of all the peers; a
        // narrower one would hide the strays that the count below looks for.
        ASSERT_TRUE(sub.Start({row.endpoint}, {"Probe"}));
        const std::string topic = "Probe" + row.peer->Name();
        ASSERT_TRUE(row.peer->PublishUntil(topic, "{}", [&] { return sub.Count([&](const Received_t& r) {
                                                                   return r.Topic() == topic;
                                                               }) > 0; },
                                           kTimeout))
            << row.endpoint;
        // Nothing of the other peers arrives on this endpoint.
        for (const Row& other : rows)
            if (other.peer != row.peer)
                (void)other.peer->PublishJson("Probe" + other.peer->Name(), "{}");
        (void)row.peer->PublishJson("ProbeLast", "{}");
        ASSERT_TRUE(sub.WaitFor([](const Received_t& r) { return r.Topic() == "ProbeLast"; }, kTimeout));
        // The row's own topic may be there several times, because it was resent until heard, so it
        // is left out by name and not by number.
        EXPECT_EQ(sub.Count([&](const Received_t& r) { return r.Topic() != topic && r.Topic() != "ProbeLast"; }), 0u)
            << row.endpoint;
    }
    EXPECT_TRUE(peers.supervisor.PublishSysStatus("Okay"));
}

} // namespace
