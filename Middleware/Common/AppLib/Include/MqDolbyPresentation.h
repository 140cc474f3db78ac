#pragma once
// The Dolby decoder's personalisation (presentation) data:
// "DolbyPersonalizationDataEvent" (kTopicDolbyPersonalizationDataEvent, on
// kDolbyPersonalizationPort). The decoder writes it (the unit's stand-in:
// tools/unit's dolby-decoder, through the Dolby producers); Metaview reads
// it (ReadDolbyPersonalizationData).
//
// One value per frame after the topic, in the order Walk visits them:
//   presentation count (number)
//   kPresentations times a presentation:
//     header value (number), bed count (number),
//     kBeds beds:       speaker index (number), source (byte), gain (number),
//     object count (number),
//     kObjects objects: class index (number), x, y, z (float), source (byte),
//                       gain (number),
//     name (text, its bytes without a terminator)
//   selected presentation index (number)
// A number is an int32 and a float an IEEE single, each kNumberSize bytes
// little-endian (MqLittleEndian.h); a byte is one byte. Gains travel as
// whole numbers. 2 + 16 * 148 + 1 = kMessageFrames frames, the topic
// counted.

#include <cstddef>
#include <cstdint>
#include <string>

class MqDolbyPresentation
{
public:
    static constexpr int kPresentations = 16;
    static constexpr int kBeds = 16;
    static constexpr int kObjects = 16;
    static constexpr size_t kNumberSize = 4;
    static constexpr size_t kByteSize = 1;
    static constexpr size_t kBedFrames = 3;
    static constexpr size_t kObjectFrames = 6;
    static constexpr size_t kPresentationFrames = 3 + kBeds * kBedFrames + 1 + kObjects * kObjectFrames;
    static constexpr size_t kMessageFrames = 1 + 1 + kPresentations * kPresentationFrames + 1;

    // Visits every value of a message in frame order. `status` has the
    // members named below (a reader's record, or a writer's); `v` has
    // Number(int32_t&), Float(float&), Byte(uint8_t&), Gain(float&) and
    // Text(name&), each taking one frame.
    template <class Visitor, class Status> static void Walk(Visitor& v, Status& status)
    {
        v.Number(status.presentation_count);
        for (auto& p : status.presentations) {
            v.Number(p.header);
            v.Number(p.bed_count);
            for (auto& bed : p.beds) {
                v.Number(bed.speaker_index);
                v.Byte(bed.source);
                v.Gain(bed.gain);
            }
            v.Number(p.object_count);
            for (auto& object : p.objects) {
                v.Number(object.object_class);
                v.Float(object.x);
                v.Float(object.y);
                v.Float(object.z);
                v.Byte(object.source);
                v.Gain(object.gain);
            }
            v.Text(p.name);
        }
        v.Number(status.selected);
    }

    // The values of frames of their size (kNumberSize bytes at in).
    static int32_t ReadNumber(const uint8_t* in);
    static float ReadFloat(const uint8_t* in);
    static float ReadGain(const uint8_t* in) { return static_cast<float>(ReadNumber(in)); }
    // The frames of values.
    static std::string NumberFrame(int32_t value);
    static std::string FloatFrame(float value);
    static std::string GainFrame(float gain) { return NumberFrame(static_cast<int32_t>(gain)); }
    static std::string ByteFrame(uint8_t value) { return std::string(1, static_cast<char>(value)); }
};
