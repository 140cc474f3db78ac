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
