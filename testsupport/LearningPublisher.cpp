#include "testsupport/LearningPublisher.h"

#include <zmq.h>

#include <chrono>

namespace testsupport {

cLearningPublisher::cLearningPublisher(std::string endpoint) : mEndpoint(std::move(endpoint)), mPub(ZMQ_XPUB)
{
    // A short queue of its own: what waits is mostly in the program's
    // queue, so a pass's end finds few of its messages still on their way.
    // Its kernel buffer small too: on a local endpoint what the program has
    // not read yet is counted there.
    const int on = 1, queue = 16, buffer = 4096;
    mbReady = zmq_setsockopt(mPub.Handle(), ZMQ_SNDHWM, &queue, sizeof queue) == 0 &&
              zmq_setsockopt(mPub.Handle(), ZMQ_SNDBUF, &buffer, sizeof buffer) == 0 &&
              zmq_setsockopt(mPub.Handle(), ZMQ_XPUB_NODROP, &on, sizeof on) == 0 &&
              zmq_setsockopt(mPub.Handle(), ZMQ_XPUB_VERBOSE, &on, sizeof on) == 0 && mPub.Bind(mEndpoint);
}

void cLearningPublisher::Pump()
{
    for (std::vector<std::string> m; !(m = mPub.Recv(Millis(0))).empty();) {
        const std::string& frame = m[0];
        if (frame.empty())
            continue;
        if (frame[0] == 1)
            mTopics.insert(frame.substr(1));
        else if (frame[0] == 0)
            mTopics.erase(frame.substr(1));
    }
}

bool cLearningPublisher::Send(const std::vector<std::string>& frames, Millis timeout)
{
    const int ms = static_cast<int>(timeout.count());
    if (frames.empty() || zmq_setsockopt(mPub.Handle(), ZMQ_SNDTIMEO, &ms, sizeof ms) != 0)
        return false;
    // NODROP refuses the first frame while the queue is full; once that is
    // taken, the message's other frames go with it.
    return mPub.Send(frames);
}

bool WaitForSettledTopics(const std::vector<cLearningPublisher*>& peers, Millis quiet, Millis timeout)
{
    using Clock = std::chrono::steady_clock;
    size_t topics = 0;
    Clock::time_point changed = Clock::now();
    return WaitUntil(
        [&] {
            size_t now = 0;
            for (cLearningPublisher* p : peers) {
                p->Pump();
                now += p->Topics().size();
            }
            if (now != topics) {
                topics = now;
                changed = Clock::now();
            }
            return topics > 0 && Clock::now() - changed > quiet;
        },
        timeout);
}

} // namespace testsupport
