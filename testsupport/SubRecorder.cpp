/*
 * Records what a ZeroMQ SUB socket receives, with arrival times, on a thread of its own. Start
 * waits until Run has set up the socket or failed; Run then fills mLog until Stop. The socket is
 * made, used and destroyed on that one thread, as ZeroMQ sockets must not be shared between
 * threads.
 */
#include "testsupport/SubRecorder.h"

#include <czmq.h>

namespace testsupport {

bool cSubRecorder::Start(const std::vector<std::string>& endpoints, const std::vector<std::string>& topics)
{
    // Lives on this stack frame: Start waits for the value, and Run leaves the pointer alone after
    // setting it.
    std::promise<bool> ready;
    std::future<bool> result = ready.get_future();
    mThread = std::thread(&cSubRecorder::Run, this, endpoints, topics, &ready);
    if (!result.get()) {
        mThread.join();
        return false;
    }
    return true;
}

void cSubRecorder::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void cSubRecorder::Run(std::vector<std::string> endpoints, std::vector<std::string> topics,
                       std::promise<bool>* ready)
{
    zsock_t* sock = zsock_new(ZMQ_SUB);
    bool ok = sock != nullptr;
    if (ok) {
        zsock_set_reconnect_ivl(sock, 10);
        // Lets zmsg_recv return null every 20 ms, so that Stop is noticed on a silent socket.
        zsock_set_rcvtimeo(sock, 20);
        zsock_set_rcvhwm(sock, 100000);
        for (const std::string& topic : topics)
            zsock_set_subscribe(sock, topic.c_str());
        // Connecting goes on in the background, so success here does not mean a publisher was
        // reached.
        for (const std::string& endpoint : endpoints)
            ok = ok && zsock_connect(sock, "%s", endpoint.c_str()) >= 0;
    }
    ready->set_value(ok);
    while (ok && !mStop) {
        zmsg_t* msg = zmsg_recv(sock);
        if (msg == nullptr)
            continue;
        Received_t received;
        received.at = std::chrono::steady_clock::now();
        for (zframe_t* f = zmsg_first(msg); f != nullptr; f = zmsg_next(msg))
            received.frames.emplace_back(reinterpret_cast<const char*>(zframe_data(f)), zframe_size(f));
        zmsg_destroy(&msg);
        if (!received.frames.empty())
            mLog.Add(std::move(received));
    }
    zsock_destroy(&sock);
}

} // namespace testsupport
