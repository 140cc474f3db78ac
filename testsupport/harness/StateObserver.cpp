/*
 * Records the messages published on a set of endpoints and checks them against the endpoints'
 * tables. Start launches a thread and waits for its report that the sockets are set up; Run
 * creates, polls and destroys them on that one thread, since ZeroMQ sockets must not be shared
 * between threads. Messages go into mLog, which the caller queries while the thread runs or after
 * Stop has joined it.
 */
#include "harness/StateObserver.h"

#include <czmq.h>

namespace harness {

namespace {

constexpr int kPollMs = 20;          // how soon Stop is noticed
constexpr size_t kShownBytes = 240;  // of a departing document in its report line

std::vector<std::string> ReceiveFrames(zsock_t* sock)
{
    std::vector<std::string> frames;
    // Null means that nothing is waiting. A received message has at least one frame, so an empty
    // result tells Run to stop draining.
    zmsg_t* msg = zmsg_recv_nowait(sock);
    if (msg == nullptr)
        return frames;
    for (zframe_t* f = zmsg_first(msg); f != nullptr; f = zmsg_next(msg))
        frames.emplace_back(reinterpret_cast<const char*>(zframe_data(f)), zframe_size(f));
    zmsg_destroy(&msg);
    return frames;
}

std::string Printable(const std::string& bytes)
{
    std::string out;
    // Bytes from 0x80 up turn into dots whether char is signed or not, being either negative or
    // above 0x7E.
    for (char c : bytes.substr(0, kShownBytes))
        out += (c >= 0x20 && c < 0x7F) ? c : '.';
    return bytes.size() > kShownBytes ? out + "..." : out;
}

} // namespace

bool cStateObserver::Start(const std::vector<ObservedEndpoint>& endpoints)
{
    if (mThread.joinable())
        return false;
    // Called before the thread exists, because zsys_init is not thread-safe.
    zsys_init();
    mStop = false;
    std::promise<bool> ready;
    std::future<bool> result = ready.get_future();
    mThread = std::thread(&cStateObserver::Run, this, endpoints, &ready);
    if (!result.get()) {
        mThread.join();
        return false;
    }
    return true;
}

void cStateObserver::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void cStateObserver::Run(std::vector<ObservedEndpoint> endpoints, std::promise<bool>* ready)
{
    std::vector<zsock_t*> socks;
    std::vector<zmq_pollitem_t> items;
    bool ok = true;
    for (const ObservedEndpoint& e : endpoints) {
        zsock_t* sock = zsock_new(ZMQ_SUB);
        if (sock == nullptr) {
            ok = false;
            break;
        }
        socks.push_back(sock);
        // Set before the connect, as these options apply to later connections. The 10 ms retry
        // finds late publishers soon, and the long queue keeps bursts from being dropped.
        zsock_set_reconnect_ivl(sock, 10);
        zsock_set_rcvhwm(sock, 100000);
        zsock_set_subscribe(sock, "");
        ok = ok && e.table != nullptr && zsock_connect(sock, "%s", e.endpoint.c_str()) >= 0;
        items.push_back({zsock_resolve(sock), 0, ZMQ_POLLIN, 0});
    }
    // ready lives on Start's stack, so it must not be used after this. True means the connects
    // were accepted, not that a publisher is there.
    ready->set_value(ok);
    while (ok && !mStop.load()) {
        if (zmq_poll(items.data(), static_cast<int>(items.size()), kPollMs) <= 0)
            continue;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!(items[i].revents & ZMQ_POLLIN))
                continue;
            for (;;) {
                std::vector<std::string> frames = ReceiveFrames(socks[i]);
                if (frames.empty())
                    break;
                ObservedMessage m;
                m.at = std::chrono::steady_clock::now();
                m.endpoint = endpoints[i].endpoint;
                // Has to come before the frames are moved away.
                m.departure = endpoints[i].table->Check(frames);
                m.frames = std::move(frames);
                mLog.Add(std::move(m));
            }
        }
    }
    for (zsock_t*& sock : socks)
        zsock_destroy(&sock);
}

std::optional<ObservedMessage> cStateObserver::WaitForTopic(const std::string& topic, testsupport::Millis timeout,
                                                            size_t from) const
{
    return WaitFor(TopicIs(topic), timeout, from);
}

std::vector<std::string> cStateObserver::Departures() const
{
    std::vector<std::string> out;
    for (const ObservedMessage& m : mLog.Snapshot()) {
        if (!m.departure.empty())
            out.push_back(m.endpoint + " " + m.departure + " | " + Printable(m.Body()));
    }
    return out;
}

cStateObserver::Match TopicIs(const std::string& topic)
{
    return [topic](const ObservedMessage& m) { return m.Topic() == topic; };
}

// Separates copies of one topic, such as states sent over both IPC and TCP.
cStateObserver::Match TopicOn(const std::string& topic, const std::string& endpoint)
{
    return [topic, endpoint](const ObservedMessage& m) { return m.Topic() == topic && m.endpoint == endpoint; };
}

} // namespace harness
