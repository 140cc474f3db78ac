#pragma once
// Test fake of a program that reads what a front panel publishes (a peer
// front panel, the hardware manager's front-panel endpoints, the application
// server's request socket): a SUB socket connected to endpoints under the run
// root, subscribed to every topic and served by a thread of its own, which
// records each message with a check of its body against the front panels'
// document table.

#include "testsupport/RecordLog.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fptest {

struct FpRecordedMessage
{
    std::vector<std::string> frames; // topic first
    std::string topic;
    std::string body;    // frame 2, empty when there was none
    bool formOk = false; // the body has one of the topic's table forms
    std::string formWhy; // why not
    std::chrono::steady_clock::time_point received{};
};

class cFpPeerRecorder
{
public:
    using Match = testsupport::cRecordLog<FpRecordedMessage>::Match;

    cFpPeerRecorder() = default;
    ~cFpPeerRecorder() { Stop(); }
    cFpPeerRecorder(const cFpPeerRecorder&) = delete;
    cFpPeerRecorder& operator=(const cFpPeerRecorder&) = delete;

    // Connects to each endpoint text ("ipc://...", "tcp://...") and starts
    // recording; false when a connect failed (nothing runs then).
    bool Start(const std::vector<std::string>& endpoints);
    // The same for local endpoint names (ipc://<message folder>/<name>).
    bool StartIpc(const std::vector<std::string>& names);
    void Stop();

    std::vector<FpRecordedMessage> Messages() const { return mLog.Snapshot(); }
    size_t Count(const std::string& topic) const;
    // The first message of that topic at index `from` or later.
    std::optional<FpRecordedMessage>
    WaitFor(const std::string& topic, std::chrono::milliseconds timeout, size_t from = 0) const;
    std::optional<FpRecordedMessage> WaitFor(const Match& match, std::chrono::milliseconds timeout,
                                             size_t from = 0) const
    {
        return mLog.WaitFor(match, timeout, from);
    }
    size_t Size() const { return mLog.Size(); }
    void Clear() { mLog.Clear(); }

private:
    void Run(std::vector<std::string> endpoints, std::promise<bool>* connected);

    testsupport::cRecordLog<FpRecordedMessage> mLog;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};

} // namespace fptest
