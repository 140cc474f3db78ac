#pragma once
// Test fake of a program that publishes what the front panels read (the
// hardware manager's states and meter data, a peer front panel, the
// notification service, the software installer): a PUB socket bound to one
// or more endpoints under the run root, sending whole messages as frames.
// Raw libzmq underneath, independent of the code under test. Publishing may
// be called from any thread (one at a time is enforced).

#include "testsupport/RawZmqSocket.h"

#include <mutex>
#include <string>
#include <vector>

namespace fptest {

class cFpFakePublisher
{
public:
    cFpFakePublisher();
    ~cFpFakePublisher();
    cFpFakePublisher(const cFpFakePublisher&) = delete;
    cFpFakePublisher& operator=(const cFpFakePublisher&) = delete;

    // Binds ipc://<message folder>/<name>; false when that failed.
    bool BindIpc(const char* name);
    // Binds tcp://<address>:<port>.
    bool BindTcp(const char* address, unsigned port);

    // One message of these frames, in order (binary-safe).
    bool Publish(const std::vector<std::string>& frames);
    // Topic and one text frame.
    bool Publish(const std::string& topic, const std::string& body);

    // True once a subscriber has subscribed a prefix of topic (now or
    // before), within the timeout. A message of that topic published
    // afterwards reaches it: no resending against slow joiners, whose
    // repeats would arrive as messages of their own.
    bool WaitForSubscriber(const std::string& topic, testsupport::Millis timeout);

private:
    bool Subscribed(const std::string& topic) const;

    std::mutex mMutex;
    testsupport::cRawZmqSocket mSocket; // XPUB: it hears the subscriptions
    std::vector<std::string> mSubscriptions;
};

} // namespace fptest
