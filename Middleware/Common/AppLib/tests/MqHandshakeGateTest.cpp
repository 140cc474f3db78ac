// The handshake gate on real sockets: a publisher's new connection carries
// nothing to it (its subscription is not filed) until the gate answers the
// question libzmq asks about it, and the gate answers a question only once
// its caller says the question's lane was judged. The lane is the peer's
// address as libzmq names it in the question, which the admission must name
// the same from the accepted socket (cMqAdmission::LaneOf): over TCP and
// over IPC.

#include "MqAdmission.h"
#include "MqHandshakeGate.h"

#include "MqSock.h"

#include <gtest/gtest.h>

#include <czmq.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(5);

// A publisher as the core makes one (its handshakes name the gate's
// domain), bound on TCP and IPC, and its monitor's reports of accepts.
class cPublisher
{
public:
    cPublisher()
        : mpSock(MqNewSock(ZMQ_XPUB)), mpMonitor(zsock_new(ZMQ_PAIR)),
          mIpc("ipc:///tmp/mq-gate-test-" + std::to_string(getpid()))
    {
        const std::string monitor = "inproc://gate-test-monitor-" + std::to_string(reinterpret_cast<uintptr_t>(this));
        mbOk = mpSock != nullptr && mpMonitor != nullptr &&
               zmq_socket_monitor(zsock_resolve(mpSock), monitor.c_str(), ZMQ_EVENT_ACCEPTED) == 0 &&
               zsock_connect(mpMonitor, "%s", monitor.c_str()) == 0 && zsock_bind(mpSock, "%s", mIpc.c_str()) == 0 &&
               (mPort = zsock_bind(mpSock, "tcp://127.0.0.1:*")) > 0;
    }
    ~cPublisher()
    {
        if (mpSock != nullptr)
            zmq_socket_monitor(zsock_resolve(mpSock), nullptr, 0);
        zsock_destroy(&mpMonitor);
        zsock_destroy(&mpSock);
    }
    bool Ok() const { return mbOk; }
    std::string Tcp() const { return "tcp://127.0.0.1:" + std::to_string(mPort); }
    const std::string& Ipc() const { return mIpc; }

    // The descriptor of the next connection accepted; -1 without one.
    int Accepted()
    {
        zsock_set_rcvtimeo(mpMonitor, static_cast<int>(std::chrono::milliseconds(kWait).count()));
        zframe_t* head = zframe_recv(mpMonitor);
        int fd = -1;
        if (head != nullptr && zframe_size(head) >= 6)
            std::memcpy(&fd, zframe_data(head) + 2, sizeof fd);
        zframe_destroy(&head);
        while (zsock_rcvmore(mpMonitor) != 0) {
            zframe_t* rest = zframe_recv(mpMonitor);
            zframe_destroy(&rest);
        }
        return fd;
    }

    // The subscriptions the publisher's owner reads within `wait`.
    std::vector<std::string> Subscriptions(std::chrono::milliseconds wait)
    {
        std::vector<std::string> got;
        const Clock::time_point end = Clock::now() + wait;
        do {
            while (zframe_t* frame = zframe_recv_nowait(mpSock)) {
                got.emplace_back(reinterpret_cast<const char*>(zframe_data(frame)), zframe_size(frame));
                zframe_destroy(&frame);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (got.empty() && Clock::now() < end);
        return got;
    }

private:
    zsock_t* mpSock;
    zsock_t* mpMonitor;
    std::string mIpc;
    int mPort = -1;
    bool mbOk = false;
};

// A libzmq subscriber of `topic` connected to `endpoint`.
zsock_t* Subscriber(const std::string& endpoint, const char* topic)
{
    return zsock_new_sub(endpoint.c_str(), topic);
}

// Takes the gate's questions until it holds `count`.
bool Holds(cMqHandshakeGate* gate, size_t count)
{
    const Clock::time_point end = Clock::now() + kWait;
    for (gate->Take(); gate->Held() < count && Clock::now() < end; gate->Take())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return gate->Held() == count;
}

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
