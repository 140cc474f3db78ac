#pragma once
// What the Dolby decoder stand-in decodes, the same on every run: four
// programme items in a fixed order, each with the metadata a decoder reports
// for it and its personalisation (presentation) data.
//
//   0  Dolby Digital Plus 5.1, 384 kbps, dialnorm -23 (EBU R128 programme)
//   1  Dolby Digital Plus with Atmos (JOC) 7.1.4, 768 kbps, dialnorm -23:
//      a 5.1 core for the metadata; three presentations ("English",
//      "English Audio Description", "International Sound") with a 7.1.4 bed
//      and three moving objects (a helicopter circling overhead, a car
//      passing along the front, birds drifting down the left side)
//   2  Dolby E 5.1+2 at 25 fps: programme 1 a 5.1 mix, programme 2 its
//      stereo down-mix, both at dialnorm -23
//   3  Dolby Digital 2/0 stereo, 192 kbps, dialnorm -24 (an ATSC A/85
//      programme)
// PCM is what the decoder reports while no Dolby stream reaches it.
//
// Frames are built with the Dolby decoder's metadata and presentation
// producers (frontpanel/dolby/producers), which follow the messages' word
// layout.

#include <cstdint>
#include <string>
#include <vector>

enum class DolbyItem_e { Surround51, Atmos714, DolbyE, Stereo };

// One dynamic object as the decoder reports it: x from the left (-1) to the
// right (+1), y from the back (-1) to the front (+1), z from the floor (0)
// to the ceiling (1).
struct DolbyObject_t
{
    float x;
    float y;
    float z;
};

class cDolbyDecoderProgramme
{
public:
    static constexpr unsigned kItems = 4;

    // The item at a position of the sequence (it repeats).
    static DolbyItem_e ItemAt(uint64_t position);
    // "Dolby Digital Plus 5.1", ...: the name printed when the item starts.
    static const char* NameOf(DolbyItem_e item);

    // Frame 2 of "DolbyMetadataEvent" for the item, and for PCM input.
    static std::string Metadata(DolbyItem_e item);
    static std::string PcmMetadata();

    // The frames of "DolbyPersonalizationDataEvent", the topic first, at
    // `ms` milliseconds into the item; items without objects carry no
    // presentation (count 0), so the visualiser clears its picture.
    static std::vector<std::string> Presentations(DolbyItem_e item, uint64_t ms);
    static std::vector<std::string> NoPresentations();

    // Where the Atmos item's objects are at `ms` milliseconds into it.
    static std::vector<DolbyObject_t> Objects(uint64_t ms);
};
