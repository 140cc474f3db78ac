// The handshake gate on real sockets: a publisher's new connection carries
// nothing to it (its subscription is not filed) until the gate answers the
// question libzmq asks about it, and the gate answers a question only once
// its caller says the question's lane was judged. The lane is the peer's
// address as libzmq names it in the question, which the admission must name
// the same from the accepted socket (cMqAdmission::LaneOf): over TCP and
// over IPC.

#include "GatedPublisher.h"
#include "MqAdmission.h"
#include "MqHandshakeGate.h"

#include <gtest/gtest.h>

#include <czmq.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace gated;

TEST(MqHandshakeGateTest, AConnectionCarriesNothingUntilTheQuestionOfItsLaneIsAnswered)
{
    cMqHandshakeGate gate;
    ASSERT_TRUE(gate.Open());
    cPublisher publisher;
    ASSERT_TRUE(publisher.Ok());
    zsock_t* overTcp = Subscriber(publisher.Tcp(), "tcp-topic");
    const int tcpFd = publisher.Accepted();
    zsock_t* overIpc = Subscriber(publisher.Ipc(), "ipc-topic");
    const int ipcFd = publisher.Accepted();
    ASSERT_GE(tcpFd, 0);
    ASSERT_GE(ipcFd, 0);
    const std::string tcpLane = cMqAdmission::LaneOf(tcpFd);
    const std::string ipcLane = cMqAdmission::LaneOf(ipcFd);
    EXPECT_EQ(tcpLane, "127.0.0.1");
    EXPECT_EQ(ipcLane, "localhost:" + std::to_string(getuid()) + ":" + std::to_string(getgid()) + ":" +
                           std::to_string(getpid()));

    // Both asked; neither carries its subscription while held.
    ASSERT_TRUE(Holds(&gate, 2));
    EXPECT_TRUE(gate.Unsettled()) << "no horizon before the monitors were read";
    EXPECT_TRUE(publisher.Subscriptions(std::chrono::milliseconds(300)).empty());
    gate.SetHorizon(2);
    EXPECT_FALSE(gate.Unsettled());

    // The questions name the lanes the admission names; only the TCP lane
    // is let on.
    std::vector<std::string> asked;
    gate.Release([&](const std::string& lane, uint64_t horizon) {
        asked.push_back(lane);
        EXPECT_EQ(horizon, 2u);
        return lane == tcpLane;
    });
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(std::find(asked.begin(), asked.end(), tcpLane), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), ipcLane), asked.end());
    EXPECT_EQ(publisher.Subscriptions(kWait), std::vector<std::string>{std::string("\1tcp-topic")});
    EXPECT_TRUE(gate.Holding());
    EXPECT_TRUE(publisher.Subscriptions(std::chrono::milliseconds(300)).empty()) << "the IPC one is still held";

    gate.Release([&](const std::string&, uint64_t) { return true; });
    EXPECT_FALSE(gate.Holding());
    EXPECT_EQ(publisher.Subscriptions(kWait), std::vector<std::string>{std::string("\1ipc-topic")});
    zsock_destroy(&overTcp);
    zsock_destroy(&overIpc);
}

} // namespace
