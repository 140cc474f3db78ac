/*
 * Sends one block of frames at a steady period to whoever subscribes. The setters turn a block
 * into frames and swap them in under the mutex; the sending thread takes a copy each period and
 * sends it, so a block repeats until the next one is set. Start waits for that thread to report
 * whether its socket was bound, and Stop ends and joins it.
 */
#include "RawBlockSource.h"

#include "MqLoudnessDspData.h"
#include "MqPubHandler.h"
#include "MqSock.h"

#include <future>

namespace {

std::vector<std::string> Texts(const MqBytes* frames, size_t count)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i)
        texts.emplace_back(static_cast<const char*>(frames[i].data), frames[i].size);
    return texts;
}

} // namespace

bool cRawBlockSource::Start(const std::string& ipcName, const std::string& topic, std::chrono::milliseconds period)
{
    mTopic = topic;
    std::promise<bool> bound;
    std::future<bool> result = bound.get_future();
    mThread = std::thread(&cRawBlockSource::Run, this, ipcName, period, &bound);
    // A failed bind ends Run at once; joining here leaves no finished thread behind in mThread.
    if (!result.get()) {
        mThread.join();
        return false;
    }
    return true;
}

void cRawBlockSource::Stop()
{
    mStop = true;
    if (mThread.joinable())
        mThread.join();
}

void cRawBlockSource::SetCardBlock(const CardBlock_t& block)
{
    const MqProbeLuRawData frames(block);
    SetFrames(Texts(frames.Frames(), MqProbeLuRawData::kFrames));
}

void cRawBlockSource::SetMainBoardBlock(uint16_t truePeak, uint64_t power)
{
    const MqLoudnessDspData frames({truePeak, power});
    SetFrames(Texts(frames.Frames(), MqLoudnessDspData::kFrames));
}

void cRawBlockSource::SetFrames(const std::vector<std::string>& frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFrames = frames;
}

void cRawBlockSource::Run(std::string ipcName, std::chrono::milliseconds period, std::promise<bool>* bound)
{
    // The socket lives and is used on this thread only.
    MqSockPtr sock(MqPubHandler::BindMqOverIpc(ipcName.c_str(), nullptr));
    bound->set_value(sock != nullptr);
    if (sock == nullptr)
        return;
    auto next = std::chrono::steady_clock::now();
    std::vector<MqBytes> parts;
    while (!mStop) {
        std::vector<std::string> frames;
        {
            // Copying keeps the lock short: a setter does not wait while the frames are sent.
            std::lock_guard<std::mutex> lock(mMutex);
            frames = mFrames;
        }
        const bool allowed = mBudget != 0;
        if (!frames.empty() && allowed) {
            parts.clear();
            for (const std::string& frame : frames)
                parts.push_back(MqBytes{frame.data(), frame.size()});
            if (MqPubHandler::SendBinaryFrames(sock.get(), mTopic.c_str(), parts.data(), parts.size()))
                ++mSent;
            if (mBudget > 0)
                --mBudget;
        }
        // Each deadline follows from the last deadline, not from now, so the time spent sending
        // does not add up as drift.
        next += period;
        std::this_thread::sleep_until(next);
    }
}
