#pragma once
// Watches every socket a program publishes on: one SUB socket per endpoint
// (subscribed to everything), served by a thread of its own, recording each
// message with its time and endpoint and judging it against the endpoint's
// conformance table. A test reads and waits on the records and, at its end,
// expects no departures: a document whose members, order or types drift
// fails whatever test it appears in.

#include "harness/ConformanceTable.h"
#include "testsupport/RecordLog.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace harness {

struct ObservedEndpoint
{
    std::string endpoint; // "ipc://..." or "tcp://address:port"
    std::shared_ptr<const cConformanceTable> table;
};

struct ObservedMessage
{
    std::chrono::steady_clock::time_point at;
    std::string endpoint;
    std::vector<std::string> frames; // the topic first
    std::string departure;           // empty when the message conforms

    const std::string& Topic() const { return frames.front(); }
    // The frame after the topic (the JSON text of a state message); empty
    // when there is none.
    std::string Body() const { return frames.size() > 1 ? frames[1] : std::string(); }
};

class cStateObserver
{
public:
    using Match = std::function<bool(const ObservedMessage&)>;

    cStateObserver() = default;
    ~cStateObserver() { Stop(); }
    cStateObserver(const cStateObserver&) = delete;
    cStateObserver& operator=(const cStateObserver&) = delete;

    // Connects every endpoint (the publisher may bind later); false when a
    // socket could not be set up.
    bool Start(const std::vector<ObservedEndpoint>& endpoints);
    void Stop();

    std::vector<ObservedMessage> Messages() const { return mLog.Snapshot(); }
    size_t Size() const { return mLog.Size(); }
    size_t Count(const Match& match) const { return mLog.Count(match); }
    std::optional<ObservedMessage> WaitFor(const Match& match, testsupport::Millis timeout, size_t from = 0) const
    {
        return mLog.WaitFor(match, timeout, from);
    }
    // The next message with this topic (from the record index `from` on).
    std::optional<ObservedMessage> WaitForTopic(const std::string& topic, testsupport::Millis timeout,
                                                size_t from = 0) const;

    // Every departure so far, one line each: endpoint, topic, what departs
    // and the start of the document.
    std::vector<std::string> Departures() const;

    // Forgets what was recorded (departures included).
    void Clear() { mLog.Clear(); }

private:
    void Run(std::vector<ObservedEndpoint> endpoints, std::promise<bool>* ready);

    testsupport::cRecordLog<ObservedMessage> mLog;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};

// Matches of the observer's records.
cStateObserver::Match TopicIs(const std::string& topic);
cStateObserver::Match TopicOn(const std::string& topic, const std::string& endpoint);

} // namespace harness
