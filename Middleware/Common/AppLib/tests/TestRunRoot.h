#pragma once
// Small helpers for this library's tests: a private run root per test, waits
// with deadlines, free TCP ports, a raw libzmq peer and a log-sink reader.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace applibtest {

// Gives each test a fresh, short run root (UNIT_ROOT=/tmp/arNNNNNN) with the
// message folder in it, and removes it afterwards.
class RunRootTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string mRoot;
};

// Polls pred until it holds or the deadline passes; returns pred's last value.
bool WaitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds deadline = std::chrono::milliseconds(5000));

// A TCP port on 127.0.0.1 that was free a moment ago.
unsigned FreeTcpPort();

// A libzmq socket used directly (zmq.h), independent of CZMQ.
class RawSocket
{
public:
    explicit RawSocket(int type);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    void* get() const { return mSock; }
    bool Bind(const std::string& endpoint);
    bool Connect(const std::string& endpoint);
    void Subscribe(const std::string& prefix);
    bool Send(const std::vector<std::string>& frames);
    // One whole message within the timeout; empty when none came.
    std::vector<std::string> Recv(int timeoutMs);

private:
    void* mSock = nullptr;
};

// Collects the Logger's sink records (a PULL socket bound at the sink's
// endpoint in the current run root) and attaches the Logger to it.
class LogSink
{
public:
    LogSink();
    ~LogSink();
    // Every record's "Message" since the sink was made: a marker sent now
    // makes sure all records logged before this call are in the result.
    std::vector<std::string> Messages();
    // Raw record texts, the same way.
    std::vector<std::string> Records();
    // Number of messages that contain needle.
    size_t Count(const std::string& needle);

private:
    RawSocket mPull;
    int mMarker = 0;
    std::vector<std::string> mRecords;
};

} // namespace applibtest
