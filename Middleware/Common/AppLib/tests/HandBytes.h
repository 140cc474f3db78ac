#pragma once
// Messages written out byte by byte, for the tests that hold a message's
// form to them: frames as texts, a writer's frames read back as texts, and
// a reader's message or frames made of them.

#include "MqFrames.h"
#include "MqPubHandler.h" // MqBytes
#include "MqSubscriber.h" // MqMessage

#include <initializer_list>
#include <string>
#include <vector>

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// What a writer sends: its frames' bytes.
inline std::vector<std::string> Sent(const MqBytes* frames, size_t count)
{
    std::vector<std::string> sent;
    for (size_t i = 0; i < count; ++i)
        sent.emplace_back(static_cast<const char*>(frames[i].data), frames[i].size);
    return sent;
}

// A received message: the topic first.
inline MqMessage MessageOf(const std::vector<std::string>& frames)
{
    MqMessage message;
    for (const std::string& frame : frames)
        message.Append(frame.data(), frame.size());
    return message;
}

// The frames after the topic, as a binary reader gets them; false when one
// could not be made.
[[nodiscard]] inline bool FramesAfterTopic(const std::vector<std::string>& frames, MqFrames* out)
{
    for (size_t i = 1; i < frames.size(); ++i)
        if (!out->Append(frames[i].data(), frames[i].size()))
            return false;
    return true;
}

// frames (the topic first) with frame `frame` changed: `change` bytes of
// `fill` added at its end, or taken away when negative; a change of 0
// drops that frame and every one after it.
inline std::vector<std::string> Reshaped(std::vector<std::string> frames, size_t frame, int change, char fill = '\0')
{
    if (change == 0)
        frames.resize(frame);
    else if (change < 0)
        frames[frame].resize(frames[frame].size() - static_cast<size_t>(-change));
    else
        frames[frame].append(static_cast<size_t>(change), fill);
    return frames;
}
