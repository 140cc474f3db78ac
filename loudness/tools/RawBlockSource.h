#pragma once
// Stands in for a hardware manager's raw loudness publisher: a thread that
// sends one block every period on its own PUB socket, as the card's
// hardware manager sends "ProbeLuRawData-<n>" (16 peak words, 16 power
// sums, the preset count) or the main board's sends "LoudnessDspData" /
// "IOMXLoudnessDspData_<n>" (one true peak, one power), in the forms of
// MqProbeLuRawData.h and MqLoudnessDspData.h. The test changes the
// block at any time; frames can also be given raw (to test short frames).
// Built on the messaging core's publisher; used by the demo's feeder and by
// the loudness programs' process tests.

#include "MqProbeLuRawData.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using CardBlock_t = MqProbeLuRawData::Record;

class cRawBlockSource
{
public:
    cRawBlockSource() = default;
    ~cRawBlockSource() { Stop(); }
    cRawBlockSource(const cRawBlockSource&) = delete;
    cRawBlockSource& operator=(const cRawBlockSource&) = delete;

    // Binds the local endpoint `ipcName` (in the message folder) and starts
    // sending `topic` every period with the frames last set (nothing until
    // frames are set). False when the bind failed.
    [[nodiscard]] bool Start(const std::string& ipcName, const std::string& topic,
                             std::chrono::milliseconds period = std::chrono::milliseconds(20));
    void Stop();

    void SetCardBlock(const CardBlock_t& block);
    void SetMainBoardBlock(uint16_t truePeak, uint64_t power);
    void SetFrames(const std::vector<std::string>& frames);
    // Blocks sent so far.
    uint64_t Sent() const { return mSent; }
    // From now on send only `blocks` more, then pause (a negative count:
    // send for ever again).
    void Limit(int64_t blocks) { mBudget = blocks; }

private:
    void Run(std::string ipcName, std::chrono::milliseconds period, std::promise<bool>* bound);

    std::string mTopic;
    std::mutex mMutex;
    std::vector<std::string> mFrames;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mSent{0};
    std::atomic<int64_t> mBudget{-1};
};
