#pragma once
// A message a program pushes to the heartbeat monitor: "HbProc" with the
// beat {HbKey, Version, State}, "HbReqRepubSysStatus" alone, or
// "HbFwdAppCmd" with {"Command": n}.

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct HbMessage
{
    std::vector<std::string> frames; // as received, topic first
    std::string topic;               // frame 1, empty when there was none
    std::string body;                // frame 2, empty when there was none
    std::chrono::steady_clock::time_point received{}; // set by the fake

    // "HbProc" whose body is an object with string HbKey and Version and an
    // integer State.
    bool beatValid = false;
    std::string hbKey;
    std::string version;
    int state = -1;

    // "HbFwdAppCmd" whose body is an object with an integer Command.
    bool commandValid = false;
    int command = -1;

    bool IsBeat() const;
    bool IsRepubRequest() const;
    bool IsFwdAppCmd() const;
};

// Never throws; fields it cannot read stay at their defaults.
HbMessage ParseHbMessage(const std::vector<std::string>& frames);

} // namespace testsupport
