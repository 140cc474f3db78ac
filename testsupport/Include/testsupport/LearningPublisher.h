#pragma once
// A publisher bound where a program connects, standing in for whoever binds
// there on the unit: an XPUB that learns the topics the program subscribes,
// and that never drops a message (ZMQ_XPUB_NODROP): a send waits while the
// program's queue is full, so every message reaches the program, as fast as
// the program reads.
//
// Not thread-safe, like any ZeroMQ socket: use it from one thread.

#include "testsupport/RawZmqSocket.h"
#include "testsupport/Wait.h"

#include <set>
#include <string>
#include <vector>

namespace testsupport {

class cLearningPublisher
{
public:
    // Binds the endpoint; Ready() says whether that worked.
    explicit cLearningPublisher(std::string endpoint);

    bool Ready() const { return mbReady; }
    const std::string& Endpoint() const { return mEndpoint; }

    // Takes the subscriptions that arrived, without waiting.
    void Pump();
    // The prefixes subscribed now (an unsubscribed one is forgotten).
    const std::set<std::string>& Topics() const { return mTopics; }

    // One message of these frames, the topic first (binary-safe); waits up
    // to `timeout` for room in the program's queue. False when it did not
    // go (the program stopped reading, or is not connected).
    bool Send(const std::vector<std::string>& frames, Millis timeout);

private:
    std::string mEndpoint;
    cRawZmqSocket mPub;
    bool mbReady = false;
    std::set<std::string> mTopics;
};

// Waits until the peers have learnt a subscription and none came for
// `quiet` (a program subscribes as its readers start); false when that did
// not happen within `timeout`.
bool WaitForSettledTopics(const std::vector<cLearningPublisher*>& peers, Millis quiet, Millis timeout);

} // namespace testsupport
