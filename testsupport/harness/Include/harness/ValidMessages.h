#pragma once
// The valid message of every topic a program of the unit reads, as its
// writer sends it: the hardware managers' states are samples of their
// conformance tables' shapes (RackdConformance.h, CarddConformance.h), the
// rest are written out from the messages' descriptions. For tests that send
// them, or vary them into garbage (testsupport/GarbageVariants.h).

#include <optional>
#include <string>
#include <vector>

namespace harness {

struct ValidMessage
{
    std::vector<std::string> frames; // after the topic: one JSON text, or binary frames
    bool binary = false;
};

// The valid message of a topic as a program subscribes it: the exact topic,
// or a numbered family's member ("AppProbeIOMatrixStream-1",
// "IOMXHwmLoudnessCmd_1"). Nothing when the table lacks it.
std::optional<ValidMessage> ValidMessageFor(const std::string& topic);
// The same in the form cGarbageFlood::AddLearnt takes (GarbageFlood.h).
bool ValidMessageLookup(const std::string& topic, std::vector<std::string>* frames, bool* binary);

} // namespace harness
