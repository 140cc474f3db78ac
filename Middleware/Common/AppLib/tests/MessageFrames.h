#pragma once
// A received message's frames as strings, for tests that compare them whole.

#include "MqSubscriber.h"

#include <string>
#include <vector>

using Frames = std::vector<std::string>;

inline Frames FramesOf(const MqMessage& message)
{
    Frames frames;
    for (size_t i = 0; i < message.FrameCount(); ++i)
        frames.push_back(message.Frame(i));
    return frames;
}
