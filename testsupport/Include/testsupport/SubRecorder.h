#pragma once
// A SUB socket served by a thread of its own, recording every message (all
// frames, binary-safe) of the subscribed topics from the given endpoints.
// The test thread reads and waits on the records.

#include "testsupport/RecordLog.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct Received_t
{
    std::vector<std::string> frames; // the topic first
    std::chrono::steady_clock::time_point at;
    const std::string& Topic() const { return frames.front(); }
};

class cSubRecorder
{
public:
    using Match = std::function<bool(const Received_t&)>;

    cSubRecorder() = default;
    ~cSubRecorder() { Stop(); }
    cSubRecorder(const cSubRecorder&) = delete;
    cSubRecorder& operator=(const cSubRecorder&) = delete;

    // Connects (the publisher may come later) and subscribes; false when the
    // socket could not be set up.
    bool Start(const std::vector<std::string>& endpoints, const std::vector<std::string>& topics);
    void Stop();

    std::vector<Received_t> Messages() const { return mLog.Snapshot(); }
    size_t Size() const { return mLog.Size(); }
    size_t Count(const Match& match) const { return mLog.Count(match); }
    std::optional<Received_t> WaitFor(const Match& match, Millis timeout, size_t from = 0) const
    {
        return mLog.WaitFor(match, timeout, from);
    }

private:
    void Run(std::vector<std::string> endpoints, std::vector<std::string> topics, std::promise<bool>* ready);

    cRecordLog<Received_t> mLog;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};

} // namespace testsupport
