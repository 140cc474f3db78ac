/*
 * Binds an XPUB socket, sends whole messages on it, and reads the subscriptions that come back on
 * the same socket to tell when a topic has a listener. Bind first, then wait for the subscriber,
 * then publish, because ZeroMQ drops a message that no subscription matches. One mutex covers the
 * socket and the list of prefixes, so a wait holds off publishers on other threads until it ends.
 */
#include "FpFakePublisher.h"

#include "MqEndpoint.h"

#include <zmq.h>

#include <chrono>

namespace fptest {

cFpFakePublisher::cFpFakePublisher() : mSocket(ZMQ_XPUB)
{
    // Every subscription, also one another subscriber made before.
    const int verbose = 1;
    zmq_setsockopt(mSocket.Handle(), ZMQ_XPUB_VERBOSE, &verbose, sizeof verbose);
}

cFpFakePublisher::~cFpFakePublisher() = default;

bool cFpFakePublisher::BindIpc(const char* name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return name != nullptr && mSocket.Bind(MqIpcEndpoint(name));
}

bool cFpFakePublisher::BindTcp(const char* address, unsigned port)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return address != nullptr && mSocket.Bind(MqTcpEndpoint(address, port));
}

bool cFpFakePublisher::Publish(const std::vector<std::string>& frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSocket.Send(frames);
}

bool cFpFakePublisher::Publish(const std::string& topic, const std::string& body)
{
    // The vector overload takes the lock; taking it here too would lock a non-recursive mutex
    // twice.
    return Publish(std::vector<std::string>{topic, body});
}

bool cFpFakePublisher::Subscribed(const std::string& topic) const
{
    for (const std::string& prefix : mSubscriptions) {
        // An empty prefix compares zero characters and so matches every topic, as a subscribe-all
        // reader expects.
        if (topic.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

bool cFpFakePublisher::WaitForSubscriber(const std::string& topic, testsupport::Millis timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::lock_guard<std::mutex> lock(mMutex);
    while (!Subscribed(topic)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A subscription is one frame: 1 and the prefix (0: unsubscribe).
        const std::vector<std::string> frames = mSocket.Recv(testsupport::Millis(20));
        if (frames.size() == 1 && !frames[0].empty() && frames[0][0] == 1)
            mSubscriptions.push_back(frames[0].substr(1));
    }
    return true;
}

} // namespace fptest
