/*
 * Turns a short description of presentations into the frames of one multipart message. The input
 * is first copied into structures with a fixed number of slots, then Form::Walk goes through them
 * and hands the values to FrameWriter, which appends a frame for each behind the topic. Frame
 * order thus comes from the form alone, and unused slots carry their default values.
 */
#include "DolbyPresentationEncoder.h"

#include "MqDolbyPresentation.h"
#include "MqNames.h"

#include <array>

namespace dolbyproducers {

namespace {

using Form = MqDolbyPresentation;

// The message's values as the form's walk visits them.
struct WireBed
{
    // Form::Walk is handed these structures and reads their fields by name, so a field cannot be
    // renamed here alone.
    int32_t speaker_index = 0;
    uint8_t source = 0;
    float gain = 100;
};

struct WireObject
{
    int32_t object_class = 0;
    float x = 0, y = 0, z = 0;
    uint8_t source = 0;
    float gain = 100;
};

struct WirePresentation
{
    int32_t header = 0;
    int32_t bed_count = 0;
    std::array<WireBed, Form::kBeds> beds;
    int32_t object_count = 0;
    std::array<WireObject, Form::kObjects> objects;
    std::string name;
};

struct WireStatus
{
    int32_t presentation_count = 0;
    std::array<WirePresentation, Form::kPresentations> presentations;
    int32_t selected = 0;
};

// Appends one frame per value (the visitor of MqDolbyPresentation::Walk).
struct FrameWriter
{
    // Refers to the caller's list, which must outlive the writer.
    std::vector<std::string>& frames;

    void Number(int32_t value) { frames.push_back(Form::NumberFrame(value)); }
    void Float(float value) { frames.push_back(Form::FloatFrame(value)); }
    void Gain(float value) { frames.push_back(Form::GainFrame(value)); }
    void Byte(uint8_t value) { frames.push_back(Form::ByteFrame(value)); }
    void Text(const std::string& text) { frames.push_back(text); }
};

int32_t CountOr(int32_t given, size_t entries)
{
    // A given count is sent as it is, even against the entries: bedCount 20 with 3 speakers
    // announces 20, and bedCount 0 announces none. Only a negative one is replaced by the real
    // number.
    return given >= 0 ? given : static_cast<int32_t>(entries);
}

WirePresentation Wire(const EncodedPresentation& p)
{
    WirePresentation w;
    w.bed_count = CountOr(p.bedCount, p.speakers.size());
    // Stops at the shorter of the two lists, so surplus speakers are dropped and missing ones
    // leave speaker index 0. Source and gain keep their defaults of 0 and 100.
    for (size_t i = 0; i < w.beds.size() && i < p.speakers.size(); ++i)
        w.beds[i].speaker_index = p.speakers[i];
    w.object_count = CountOr(p.objectCount, p.objects.size());
    for (size_t i = 0; i < w.objects.size() && i < p.objects.size(); ++i) {
        w.objects[i].x = p.objects[i].x;
        w.objects[i].y = p.objects[i].y;
        w.objects[i].z = p.objects[i].z;
    }
    w.name = p.name;
    return w;
}

} // namespace

std::vector<std::string> EncodePresentationMessage(const EncodedPresentations& data)
{
    WireStatus status;
    status.presentation_count = CountOr(data.count, data.presentations.size());
    for (size_t i = 0; i < status.presentations.size() && i < data.presentations.size(); ++i)
        status.presentations[i] = Wire(data.presentations[i]);
    status.selected = data.selected;
    std::vector<std::string> frames{mqnames::kTopicDolbyPersonalizationDataEvent};
    // Room for the whole message at once, so the list need not grow while the walk appends.
    frames.reserve(Form::kMessageFrames);
    FrameWriter writer{frames};
    Form::Walk(writer, status);
    return frames;
}

} // namespace dolbyproducers
