#pragma once
// A SUB socket on one loudness program's result endpoint ("LoudnessData"):
// hands out each record decoded, keeping nothing, so it can run for days.
// Use it from one thread.

#include "LoudnessRecord.h"
#include "MqSubscriber.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>

class cResultSubscriber
{
public:
    cResultSubscriber() = default;
    ~cResultSubscriber() = default;
    cResultSubscriber(const cResultSubscriber&) = delete;
    cResultSubscriber& operator=(const cResultSubscriber&) = delete;

    // Connects (the program may bind later); false when the socket could not
    // be made.
    [[nodiscard]] bool Connect(const std::string& endpoint);

    // The next well-formed record (every value frame present), or nothing
    // when none came within the timeout or a signal interrupted the wait.
    // Malformed messages are counted and dropped.
    std::optional<LoudnessMessage_t> Receive(std::chrono::milliseconds timeout);

    uint64_t Dropped() const { return mDropped; }

    // Values of the main board's record (the card's has two more before the
    // cluster).
    static constexpr size_t kMainBoardValues = 9;

private:
    MqSubscriber mSub;
    MqMessage mMessage;
    std::vector<std::string> mFrames;
    uint64_t mDropped = 0;
};
