/*
 * Publishes the current raw block as a multi-frame ZeroMQ message at a fixed period from its own
 * thread. The setters only replace the stored frames under a mutex, and the thread copies them for
 * each message, so a block is repeated until a new one is set.
 */
#include "FakeLoudnessSource.h"

#include <czmq.h>

#include <future>

namespace loudtest {

// Shifting gives low byte first on any host: 0x1234 in 2 bytes becomes 34 12.
std::string cFakeLoudnessSource::Le(uint64_t value, size_t bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes; ++i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return text;
}

bool cFakeLoudnessSource::Start(const std::string& endpoint, const std::string& topic,
                                std::chrono::milliseconds period)
{
    mTopic = topic;
    std::promise<bool> bound;
    std::future<bool> result = bound.get_future();
    mThread = std::thread(&cFakeLoudnessSource::Run, this, endpoint, period, &bound);
    // Waiting here reports a bind failure to the caller and keeps the local promise alive until
    // Run has set it.
    if (!result.get()) {
        mThread.join();
        return false;
    }
    return true;
}

void cFakeLoudnessSource::Stop()
{
    // The thread sees the flag only after its sleep, so the join can take about one period.
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void cFakeLoudnessSource::SetCardBlock(const CardBlock_t& block)
{
    std::string peaks;
    std::string powers;
    for (int c = 0; c < 16; ++c) {
        peaks += Le(block.peaks[c], 4);
        powers += Le(block.powers[c], 8);
    }
    SetFrames({peaks, powers, Le(block.presetCount, 4)});
}

void cFakeLoudnessSource::SetMainBoardBlock(uint16_t truePeak, uint64_t power)
{
    SetFrames({Le(truePeak, 2), Le(power, 8)});
}

void cFakeLoudnessSource::SetFrames(const std::vector<std::string>& frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFrames = frames;
}

void cFakeLoudnessSource::Run(std::string endpoint, std::chrono::milliseconds period, std::promise<bool>* bound)
{
    // The socket is created, used and destroyed on this thread, as ZeroMQ sockets must not be
    // shared between threads.
    zsock_t* sock = zsock_new(ZMQ_PUB);
    const bool ok = sock != nullptr && zsock_bind(sock, "%s", endpoint.c_str()) >= 0;
    bound->set_value(ok);
    if (!ok) {
        zsock_destroy(&sock);
        return;
    }
    auto next = std::chrono::steady_clock::now();
    while (!mStop) {
        std::vector<std::string> frames;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            frames = mFrames;
        }
        const bool allowed = mBudget != 0;
        if (!frames.empty() && allowed) {
            zmsg_t* msg = zmsg_new();
            zmsg_addmem(msg, mTopic.data(), mTopic.size());
            for (const std::string& frame : frames)
                zmsg_addmem(msg, frame.data(), frame.size());
            if (zmsg_send(&msg, sock) == 0)
                ++mSent;
            // A positive budget counts attempts, even failed ones: 3 allows three messages, then
            // silence. A negative one never runs down.
            if (mBudget > 0)
                --mBudget;
        }
        // Advancing a fixed schedule, not the current time, keeps sending time from adding up as
        // drift.
        next += period;
        std::this_thread::sleep_until(next);
    }
    zsock_destroy(&sock);
}

} // namespace loudtest
