#pragma once
// Stands in for one publisher outside the program under test (the
// application server, the GPI command handler, the front panel's meter and
// Dolby zoom publishers, the option card's hardware manager): one PUB socket
// bound to the given endpoints. Publishing is safe from any thread.

#include "testsupport/TopicPublisher.h"
#include "testsupport/Wait.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace harness {

class cFakePeer
{
public:
    explicit cFakePeer(std::string name) : msName(std::move(name)) {}
    cFakePeer(const cFakePeer&) = delete;
    cFakePeer& operator=(const cFakePeer&) = delete;

    // False, with Error(), when an endpoint could not be bound.
    bool Start(const std::vector<std::string>& endpoints);
    bool IsStarted() const { return mbStarted; }
    // Leaves its endpoints (they may be bound again at once), as a peer that
    // ends.
    void Stop();
    const std::string& Name() const { return msName; }
    const std::string& Error() const { return mPub.Error(); }

    // The topic frame and the frames given (binary-safe).
    bool Publish(const std::string& topic, const std::vector<std::string>& frames);
    bool PublishJson(const std::string& topic, const std::string& json) { return Publish(topic, {json}); }
    // The topic frame alone.
    bool PublishTopic(const std::string& topic) { return Publish(topic, {}); }

    // Against ZeroMQ's slow joiners: publishes until `done` holds.
    bool PublishUntil(const std::string& topic, const std::string& json, const std::function<bool()>& done,
                      testsupport::Millis timeout, testsupport::Millis every = testsupport::Millis(100));

private:
    std::string msName;
    std::mutex mMutex;
    testsupport::cTopicPublisher mPub;
    bool mbStarted = false;
};

} // namespace harness
