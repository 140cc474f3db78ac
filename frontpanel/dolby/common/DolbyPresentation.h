#pragma once
// The Dolby decoder's personalisation (presentation) data, and the reader of
// its "DolbyPersonalizationDataEvent" message.
//
// Message frames, in order (numbers little-endian, 4 bytes each; bytes one
// byte each):
//   topic
//   presentation count (int32)
//   16 times a presentation:
//     header value (int32), bed count (int32),
//     16 beds:    speaker index (int32), source (byte), gain (int32),
//     object count (int32),
//     16 objects: class index (int32), x, y, z (float), source (byte), gain (int32),
//     name (text, up to 31 bytes kept)
//   selected presentation index (int32)
// 2 + 16 * 148 + 1 = 2371 frames. Gains travel as whole numbers and are kept
// as floats, as the presentation tables show them.

#include "MqSubscriber.h"

#include <cstddef>
#include <cstdint>

constexpr int kDolbyMaxPresentations = 16;
constexpr int kDolbyMaxBeds = 16;
constexpr int kDolbyMaxObjects = 16;
constexpr size_t kDolbyPresentationFrames = 2371;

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
