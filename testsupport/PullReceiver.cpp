#include "testsupport/PullReceiver.h"

#include "testsupport/FreePort.h"

#include <czmq.h>
#include <future>

namespace testsupport {

namespace {

constexpr int kPollMs = 20; // how soon Stop is noticed

std::vector<std::string> ReceiveFrames(zsock_t* sock)
{
    std::vector<std::string> frames;
    zmsg_t* msg = zmsg_recv(sock);
    if (msg == nullptr)
        return frames;
    for (zframe_t* frame = zmsg_first(msg); frame != nullptr; frame = zmsg_next(msg))
        frames.emplace_back(reinterpret_cast<const char*>(zframe_data(frame)), zframe_size(frame));
    zmsg_destroy(&msg);
    return frames;
}

} // namespace

bool cPullReceiver::Start(const std::vector<std::string>& endpoints, Handler handler)
{
    if (mThread.joinable()) {
        mError = "already started";
        return false;
    }
    // CZMQ's global set-up is not meant to race with itself.
    zsys_init();
    mHandler = std::move(handler);
    mStop = false;
    mError.clear();
    // The thread reports how many endpoints it bound before it serves them.
    std::promise<int> bound;
    std::future<int> result = bound.get_future();
    mThread = std::thread(&cPullReceiver::Run, this, endpoints, &bound);
    if (result.get() == static_cast<int>(endpoints.size()))
        return true;
    mThread.join();
    return false;
}

void cPullReceiver::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void cPullReceiver::Run(std::vector<std::string> endpoints, std::promise<int>* bound)
{
    zsock_t* sock = zsock_new(ZMQ_PULL);
    int count = 0;
    if (sock == nullptr)
        mError = "cannot create a PULL socket";
    for (const std::string& endpoint : endpoints) {
        if (sock == nullptr)
            break;
        if (zsock_bind(sock, "%s", endpoint.c_str()) < 0) {
            mError = "cannot bind " + endpoint + ": " + zmq_strerror(zmq_errno());
            break;
        }
        ++count;
    }
    const bool ok = count == static_cast<int>(endpoints.size());
    // mError is written above, before Start reads it after this.
    bound->set_value(count);
    if (!ok) {
        zsock_destroy(&sock);
        return;
    }
    zmq_pollitem_t item = {zsock_resolve(sock), 0, ZMQ_POLLIN, 0};
    while (!mStop.load()) {
        if (zmq_poll(&item, 1, kPollMs) <= 0 || !(item.revents & ZMQ_POLLIN))
            continue;
        std::vector<std::string> frames = ReceiveFrames(sock);
        if (!frames.empty() && mHandler)
            mHandler(frames);
    }
    zsock_destroy(&sock);
    // The next test may bind the same fixed port at once.
    WaitTcpReleased(endpoints);
}

} // namespace testsupport
