#pragma once
// A publisher as the messaging core makes one (its handshakes name the
// gate's domain, MqHandshakeGate.h), bound on IPC and TCP, with its
// monitor's reports of accepts; libzmq subscribers of it; the gate's
// questions taken until it holds some. For the tests of the gate and the
// admission, on real sockets of this process.

#include "MqHandshakeGate.h"
#include "MqSock.h"

#include <czmq.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace gated {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(5);

class cPublisher
{
public:
    // `name` tells this process's publishers' IPC endpoints apart.
    explicit cPublisher(const std::string& name = "gate")
        : mpSock(MqNewSock(ZMQ_XPUB)), mpMonitor(zsock_new(ZMQ_PAIR)),
          mIpc("ipc:///tmp/mq-" + name + "-test-" + std::to_string(getpid()))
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
    cPublisher(const cPublisher&) = delete;
    cPublisher& operator=(const cPublisher&) = delete;

    bool Ok() const { return mbOk; }
    zsock_t* Sock() const { return mpSock; }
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
inline zsock_t* Subscriber(const std::string& endpoint, const char* topic)
{
    return zsock_new_sub(endpoint.c_str(), topic);
}

// Takes the gate's questions until it holds `count`.
inline bool Holds(cMqHandshakeGate* gate, size_t count)
{
    const Clock::time_point end = Clock::now() + kWait;
    for (gate->Take(); gate->Held() < count && Clock::now() < end; gate->Take())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return gate->Held() == count;
}

} // namespace gated
