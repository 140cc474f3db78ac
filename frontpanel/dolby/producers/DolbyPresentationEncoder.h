#pragma once
// A producer of the decoder's "DolbyPersonalizationDataEvent" message in its
// form (MqDolbyPresentation.h): the topic, the presentation count, 16
// presentations (beds and objects with source 0 and gain 100), the selected
// index. A complete message has MqDolbyPresentation::kMessageFrames frames.

#include <cstdint>
#include <string>
#include <vector>

namespace dolbyproducers {

struct EncodedObject
{
    float x = 0, y = 0, z = 0;
};

struct EncodedPresentation
{
    std::string name;
    std::vector<int32_t> speakers;  // bed speaker indexes, at most 16 sent
    std::vector<EncodedObject> objects; // at most 16 sent
    int32_t bedCount = -1;           // -1: the number of speakers
    int32_t objectCount = -1;        // -1: the number of objects
};

struct EncodedPresentations
{
    std::vector<EncodedPresentation> presentations; // at most 16 sent, the rest empty
    int32_t count = -1;                          // -1: the number of presentations
    int32_t selected = 0;
};

// Every frame, the topic first.
std::vector<std::string> EncodePresentationMessage(const EncodedPresentations& data);

} // namespace dolbyproducers
