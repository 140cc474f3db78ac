#pragma once
// The Dolby decoder's personalisation (presentation) data, and the reader of
// its "DolbyPersonalizationDataEvent" message.
//
// The message's form (its frames in order and their byte order) is
// MqDolbyPresentation.h. Names are kept up to 31 bytes; gains are kept as
// floats, as the presentation tables show them.

#include "MqDolbyPresentation.h"
#include "MqSubscriber.h"

#include <cstddef>
#include <cstdint>

constexpr int kDolbyMaxPresentations = MqDolbyPresentation::kPresentations;
constexpr int kDolbyMaxBeds = MqDolbyPresentation::kBeds;
constexpr int kDolbyMaxObjects = MqDolbyPresentation::kObjects;
constexpr size_t kDolbyPresentationFrames = MqDolbyPresentation::kMessageFrames;

struct dlb_pwk_bed_entry
{
    int32_t speaker_index; // 1..16 name a target speaker; 0 none
    uint8_t source;
    float gain;
};

struct dlb_pwk_object
{
    int32_t object_class; // 0..7 name a class
    float x;
    float y;
    float z;
    uint8_t source;
    float gain;
};

struct dlb_pwk_presentation
{
    int32_t header;
    int32_t bed_count;
    dlb_pwk_bed_entry beds[kDolbyMaxBeds];
    int32_t object_count;
    dlb_pwk_object objects[kDolbyMaxObjects];
    char name[32];
};

struct dlb_pwk_pa_status
{
    int32_t presentation_count;
    dlb_pwk_presentation presentations[kDolbyMaxPresentations];
    int32_t selected;
};

// Reads the frames after the topic into *status. A frame that is missing (a
// short message), empty, or of another size than its field leaves that value
// as it was; nothing is read past a frame's end. Returns the number of values
// taken.
size_t ReadDolbyPersonalizationData(const MqMessage& message, dlb_pwk_pa_status* status);

// The selected presentation, or null when the index lies outside 0..15.
const dlb_pwk_presentation* SelectedPresentation(const dlb_pwk_pa_status& status);
// The counts as far as the record holds entries: 0..16.
int BedCount(const dlb_pwk_presentation& presentation);
int ObjectCount(const dlb_pwk_presentation& presentation);
