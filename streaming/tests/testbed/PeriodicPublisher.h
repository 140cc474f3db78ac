#pragma once
// Plays a publisher of the hardware managers for the streaming tests: a PUB
// socket bound to the given endpoints and a thread that sends every message
// of its current set once per period (the boards publish their meter data,
// states and status at a fixed rate too). The test replaces the set, or
// sends one message at once, whenever it likes.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace streamtest {

// One message: the topic, then its frames (binary-safe).
struct FakeMessage
{
    std::string topic;
    std::vector<std::string> frames;
};

class cPeriodicPublisher
{
public:
    cPeriodicPublisher() = default;
    ~cPeriodicPublisher() { Stop(); }
    cPeriodicPublisher(const cPeriodicPublisher&) = delete;
    cPeriodicPublisher& operator=(const cPeriodicPublisher&) = delete;

    // Binds every endpoint and starts the thread; false when a bind failed.
    bool Start(const std::vector<std::string>& endpoints, std::chrono::milliseconds period);
    void Stop();

    void SetMessages(const std::vector<FakeMessage>& messages);
    // Sent with the next period's messages, once.
    void SendOnce(const FakeMessage& message);
    uint64_t Rounds() const { return mRounds; }

    // Little-endian bytes of a value.
    static std::string Le16(int16_t value);
    static std::string Le32(uint32_t value);
    static std::string Le64(uint64_t value);

private:
    void Run(std::vector<std::string> endpoints, std::chrono::milliseconds period, std::atomic<int>* bound);

    std::mutex mLock;
    std::vector<FakeMessage> mMessages;
    std::vector<FakeMessage> mOnce;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mRounds{0};
};

} // namespace streamtest
