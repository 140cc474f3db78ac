#pragma once
// A state sink that keeps every document the drivers publish, in order, for
// the test to read. Installed while it lives.

#include "StateSink.h"

#include <string>
#include <utility>
#include <vector>

class cRecordingStateSink : public cStateSink
{
public:
    using Message_t = std::pair<std::string, std::string>; // topic, JSON

    cRecordingStateSink() { Install(this); }

    bool Publish(const char* topic, const char* json) override
    {
        if (topic == nullptr || json == nullptr)
            return false;
        mMessages.emplace_back(topic, json);
        return true;
    }

    // Everything published since the last Take, in order.
    std::vector<Message_t> Take() { return std::exchange(mMessages, {}); }

private:
    std::vector<Message_t> mMessages;
};
