/*
 * Publishes a test's topic messages through a PUB socket that the first Bind makes and later ones
 * reuse. Close destroys it and forgets its endpoints; Publish then returns false until Bind is
 * called again.
 */
#include "testsupport/TopicPublisher.h"

#include "testsupport/FreePort.h"

#include "MqSock.h"

#include <czmq.h>

namespace testsupport {

void cTopicPublisher::Close()
{
    if (mpSock == nullptr)
        return;
    zsock_destroy(&mpSock);
    // The next test may bind the same fixed port at once.
    WaitTcpReleased(mEndpoints);
    mEndpoints.clear();
}

bool cTopicPublisher::Bind(const std::vector<std::string>& endpoints)
{
    if (mpSock == nullptr)
        mpSock = MqNewSock(ZMQ_PUB); // lingers when closed, like the programs' own
    if (mpSock == nullptr) {
        mError = "no PUB socket";
        return false;
    }
    // libzmq applies a new high-water mark to later binds only, so this must come before the loop.
    zsock_set_sndhwm(mpSock, 10000);
    for (const std::string& endpoint : endpoints) {
        if (zsock_bind(mpSock, "%s", endpoint.c_str()) < 0) {
            mError = "cannot bind " + endpoint;
            return false;
        }
        // Noted one by one: when a later endpoint fails, Close still covers those bound before it.
        mEndpoints.push_back(endpoint);
    }
    return true;
}

bool cTopicPublisher::Publish(const std::string& topic, const std::vector<std::string>& frames)
{
    if (mpSock == nullptr)
        return false;
    zmsg_t* msg = zmsg_new();
    // The topic is the first frame because subscriptions match on the beginning of a message.
    zmsg_addmem(msg, topic.data(), topic.size());
    for (const std::string& frame : frames)
        zmsg_addmem(msg, frame.data(), frame.size());
    return zmsg_send(&msg, mpSock) == 0;
}

} // namespace testsupport
