#pragma once
// The messages one publishing socket may carry and the form of each: a
// topic (exact, or a prefix for numbered families) with either a JSON
// document of a given shape, a number written as decimal text, or binary
// frames of given sizes. Check() judges one received message (topic frame
// first); a topic the table does not know is a departure too, so a new
// message must be described before it may appear.

#include "harness/JsonShape.h"

#include <string>
#include <vector>

namespace harness {

struct MessageFormat
{
    enum class Payload { Json, DecimalText, Binary };

    std::string topic;
    bool prefix = false; // topic is a prefix of the real topics
    Payload payload = Payload::Json;
    JsonShapePtr shape;             // Json
    std::vector<size_t> frameSizes; // Binary: the frames after the topic, in bytes
};

class cConformanceTable
{
public:
    cConformanceTable& Json(std::string topic, JsonShapePtr shape);
    cConformanceTable& JsonFamily(std::string topicPrefix, JsonShapePtr shape);
    cConformanceTable& DecimalText(std::string topic);
    cConformanceTable& Binary(std::string topic, std::vector<size_t> frameSizes);

    // The format of a topic: an exact entry first, else the longest prefix
    // entry; null when the table does not know it.
    const MessageFormat* Find(const std::string& topic) const;
    // "" when the frames (topic first) conform; else what departs.
    std::string Check(const std::vector<std::string>& frames) const;

private:
    std::vector<MessageFormat> mFormats;
};

} // namespace harness
