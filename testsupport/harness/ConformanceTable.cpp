/*
 * Holds the message formats of one socket and judges received messages against them. The adding
 * methods append to mFormats and return the table, so calls can be chained. Check takes the topic
 * from the first frame, looks its format up with Find and then tests the remaining frames by
 * payload kind. An empty result means that the message conforms.
 */
#include "harness/ConformanceTable.h"

#include <cctype>

namespace harness {

cConformanceTable& cConformanceTable::Json(std::string topic, JsonShapePtr shape)
{
    // The payload kind and the exact match come from MessageFormat's defaults. The shape must not
    // be null, since Check dereferences it.
    MessageFormat f;
    f.topic = std::move(topic);
    f.shape = std::move(shape);
    mFormats.push_back(std::move(f));
    return *this;
}

cConformanceTable& cConformanceTable::JsonFamily(std::string topicPrefix, JsonShapePtr shape)
{
    Json(std::move(topicPrefix), std::move(shape));
    // Turns the entry that Json has just appended into a prefix entry.
    mFormats.back().prefix = true;
    return *this;
}

cConformanceTable& cConformanceTable::DecimalText(std::string topic)
{
    MessageFormat f;
    f.topic = std::move(topic);
    f.payload = MessageFormat::Payload::DecimalText;
    mFormats.push_back(std::move(f));
    return *this;
}

cConformanceTable& cConformanceTable::Binary(std::string topic, std::vector<size_t> frameSizes)
{
    MessageFormat f;
    f.topic = std::move(topic);
    f.payload = MessageFormat::Payload::Binary;
    f.frameSizes = std::move(frameSizes);
    mFormats.push_back(std::move(f));
    return *this;
}

const MessageFormat* cConformanceTable::Find(const std::string& topic) const
{
    // An exact entry wins wherever it stands in the list, so the loop goes on after a prefix has
    // matched. With prefixes "A_" and "A_B_", topic "A_B_1" gets the second. The pointer returned
    // is into mFormats and may dangle once another format is added.
    const MessageFormat* best = nullptr;
    for (const MessageFormat& f : mFormats) {
        if (!f.prefix && f.topic == topic)
            return &f;
        if (f.prefix && topic.compare(0, f.topic.size(), f.topic) == 0 &&
            (best == nullptr || f.topic.size() > best->topic.size()))
            best = &f;
    }
    return best;
}

namespace {

bool IsDecimal(const std::string& text)
{
    // Ten digits are enough for 4294967295 and keep stoull from overflowing and throwing.
    // 4294967296 passes here but fails the comparison below. Signs and spaces are refused, leading
    // zeros within the ten digits are not.
    if (text.empty() || text.size() > 10)
        return false;
    for (char c : text) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return std::stoull(text) <= 0xFFFFFFFFull;
}

} // namespace

std::string cConformanceTable::Check(const std::vector<std::string>& frames) const
{
    if (frames.empty())
        return "a message without frames";
    const std::string& topic = frames.front();
    const MessageFormat* f = Find(topic);
    if (f == nullptr)
        return "topic \"" + topic + "\" is not in the conformance table of this socket";
    const size_t payloads = frames.size() - 1;
    switch (f->payload) {
    case MessageFormat::Payload::Json:
        if (payloads != 1)
            return topic + ": " + std::to_string(payloads) + " frames after the topic, expected one JSON text";
        {
            std::string problem = f->shape->Check(frames[1]);
            // A conforming text must give an empty string, so the topic is put in front of a real
            // problem only.
            return problem.empty() ? problem : topic + ": " + problem;
        }
    case MessageFormat::Payload::DecimalText:
        if (payloads != 1 || !IsDecimal(frames[1]))
            return topic + ": expected one frame holding an unsigned 32-bit number as decimal text";
        return {};
    case MessageFormat::Payload::Binary:
        // Must come before the loop, which indexes frames and frameSizes with the same count.
        if (payloads != f->frameSizes.size())
            return topic + ": " + std::to_string(payloads) + " frames after the topic, expected " +
                   std::to_string(f->frameSizes.size());
        for (size_t i = 0; i < payloads; ++i) {
            // Frames are numbered from 1 with the topic as the first, so a wrong size at i = 0 is
            // reported as frame 2.
            if (frames[i + 1].size() != f->frameSizes[i])
                return topic + ": frame " + std::to_string(i + 2) + " holds " + std::to_string(frames[i + 1].size()) +
                       " bytes, expected " + std::to_string(f->frameSizes[i]);
        }
        return {};
    }
    return topic + ": unknown payload kind";
}

} // namespace harness
