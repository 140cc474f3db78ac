/*
 * Subscribes to the loudness topic and hands out one decoded record per call, reusing its message
 * and frame buffers; a malformed message gives the same empty result as a timeout.
 */
#include "ResultSubscriber.h"

#include "MqNames.h"

bool cResultSubscriber::Connect(const std::string& endpoint)
{
    return mSub.Subscribe(mqnames::kTopicLoudnessData) && mSub.Connect(endpoint.c_str());
}

std::optional<LoudnessMessage_t> cResultSubscriber::Receive(std::chrono::milliseconds timeout)
{
    if (!mSub.Poll(static_cast<int>(timeout.count())) || !mSub.TryReceive(&mMessage))
        return std::nullopt;
    mFrames.clear();
    for (size_t i = 0; i < mMessage.FrameCount(); ++i)
        mFrames.push_back(mMessage.Frame(i));
    LoudnessMessage_t record = LoudnessMessage_t::Decode(mFrames);
    // A minimum, not an exact count, so the card's longer record passes too.
    if (!record.wellFormed || record.values.size() < kMainBoardValues) {
        ++mDropped;
        return std::nullopt;
    }
    return record;
}
