/*
 * Sends a replaceable set of messages from a ZeroMQ PUB socket that is created, bound and used on
 * one thread, since such sockets must not be shared freely between threads. Start waits for that
 * thread's bind result. Callers then touch only the message lists, under mLock, and the loop
 * copies them once per round and sends with the lock released.
 */
#include "PeriodicPublisher.h"

#include "testsupport/RawZmqSocket.h"

#include <zmq.h>

namespace streamtest {

bool cPeriodicPublisher::Start(const std::vector<std::string>& endpoints, std::chrono::milliseconds period)
{
    std::atomic<int> bound{0}; // 0 pending, 1 bound, -1 failed
    mThread = std::thread([this, endpoints, period, &bound] { Run(endpoints, period, &bound); });
    // The thread writes to bound on this stack frame, so Start may not return before the result is
    // stored; Run leaves the pointer alone afterwards.
    while (bound.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (bound.load() < 0) {
        mThread.join();
        return false;
    }
    return true;
}

void cPeriodicPublisher::Run(std::vector<std::string> endpoints, std::chrono::milliseconds period,
                             std::atomic<int>* bound)
{
    testsupport::cRawZmqSocket sock(ZMQ_PUB);
    for (const std::string& endpoint : endpoints) {
        if (!sock.Bind(endpoint)) {
            bound->store(-1);
            return;
        }
    }
    bound->store(1);
    auto next = std::chrono::steady_clock::now();
    while (!mStop.load()) {
        std::vector<FakeMessage> messages;
        {
            std::lock_guard<std::mutex> lock(mLock);
            messages = mMessages;
            messages.insert(messages.end(), mOnce.begin(), mOnce.end());
            // Cleared under the same lock as the copy, so a concurrent SendOnce lands in this
            // round or the next and is neither lost nor repeated.
            mOnce.clear();
        }
        for (const FakeMessage& m : messages) {
            std::vector<std::string> frames{m.topic};
            frames.insert(frames.end(), m.frames.begin(), m.frames.end());
            sock.Send(frames);
        }
        ++mRounds;
        // Counted from the previous deadline, not from now, so sending time does not stretch the
        // period.
        next += period;
        // Short steps keep Stop prompt.
        while (!mStop.load() && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void cPeriodicPublisher::Stop()
{
    mStop.store(true);
    if (mThread.joinable())
        mThread.join();
}

void cPeriodicPublisher::SetMessages(const std::vector<FakeMessage>& messages)
{
    std::lock_guard<std::mutex> lock(mLock);
    mMessages = messages;
}

void cPeriodicPublisher::SendOnce(const FakeMessage& message)
{
    std::lock_guard<std::mutex> lock(mLock);
    mOnce.push_back(message);
}

std::string cPeriodicPublisher::Le16(int16_t value)
{
    // Unsigned, so the shift brings in zero bits: -2000 is 0xF830 and goes out as 30 F8.
    const auto v = static_cast<uint16_t>(value);
    return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

std::string cPeriodicPublisher::Le32(uint32_t value)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((value >> (8 * i)) & 0xff);
    return s;
}

std::string cPeriodicPublisher::Le64(uint64_t value)
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += static_cast<char>((value >> (8 * i)) & 0xff);
    return s;
}

} // namespace streamtest
