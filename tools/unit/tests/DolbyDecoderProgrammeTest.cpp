// The Dolby decoder stand-in's programme, read back with the Dolby programs'
// own readers: Metaview's metadata parser, display lines and status keeper,
// Codecview's cluster layout, and the presentation reader. Expected values
// are what the formats mean (a 3/2 coding mode with LFE is 5.1, six
// channels; ST 338 data type 16 is Dolby Digital Plus), not the generator's
// numbers.

#include "DolbyDecoderProgramme.h"

#include "codecview/DolbyClusterHelper.h"
#include "metaview/DecoderStatusKeeper.h"
#include "metaview/DolbyMetadataMessage.h"
#include "metaview/DolbyMetadataText.h"

#include "DolbyPresentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using metaview::eDolbyStream;

// One metadata frame as three readers see it: the parsed message, the lines Metaview shows for it
// and the decoder status kept from it.
struct Decoded
{
    metaview::DolbyMetadata_t message;
    std::vector<std::string> lines;
    DecoderStatus_t status;
};

// Takes the raw bytes of one frame through parser, display lines and status keeper. The function
// returns a value, so it cannot use ASSERT: a frame that does not parse is noted as a failure and
// comes back with empty lines and a zeroed status. The keeper is new on each call, so the status
// comes from this frame alone.
Decoded Decode(const std::string& frame)
{
    Decoded d{};
    const auto parsed =
        metaview::ParseDolbyMetadataMessage(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    EXPECT_TRUE(parsed.has_value());
    if (!parsed)
        return d;
    d.message = *parsed;
    d.lines = metaview::DolbyMetadataLines(*parsed);
    metaview::cDecoderStatusKeeper keeper;
    keeper.Apply(*parsed);
    d.status = keeper.Current();
    return d;
}

// Compares whole lines, so the blanks and the line break inside an expected text must match
// exactly.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Codecview's meters for the status: cluster names in meter order (the
// down-mix pair left out) and the number of meters that carry a channel.
struct Layout
{
    std::vector<std::string> clusters;
    int channels = 0;
};

// Neighbouring meters with the same cluster name are folded into one entry, and a meter whose
// route is "None" adds no channel. For 5.1, six meters named "5.1" and two named "No Audio" give
// the clusters {"5.1", "No Audio"} and 6 channels. Only neighbours are folded, so a name that came
// back later would be listed twice.
Layout LayoutOf(const DecoderStatus_t& status)
{
    cDolbyClusterHelper helper;
    const DisplaySlotConfig_t* meters = helper.GetDolbyChannelConfig(&status);
    Layout layout;
    for (int i = 0; i < 8; ++i) {
        const std::string name = meters[i].ClusterName;
        if (layout.clusters.empty() || layout.clusters.back() != name)
            layout.clusters.push_back(name);
        if (std::strcmp(meters[i].ChanRoute, "None") != 0)
            ++layout.channels;
    }
    return layout;
}

MqMessage ToMessage(const std::vector<std::string>& frames)
{
    MqMessage message;
    // One frame per string, in the same order. The size is passed along, so binary frames with
    // zero bytes go in whole.
    for (const std::string& f : frames)
        message.Append(f.data(), f.size());
    return message;
}

// Checks the frame count and the topic before reading, so each test that comes through here also
// checks the form of the message. The status starts zeroed, so nothing in it is left from an
// earlier read.
dlb_pwk_pa_status ReadPresentations(const std::vector<std::string>& frames)
{
    dlb_pwk_pa_status status{};
    EXPECT_EQ(frames.size(), kDolbyPresentationFrames);
    EXPECT_EQ(frames.front(), "DolbyPersonalizationDataEvent");
    ReadDolbyPersonalizationData(ToMessage(frames), &status);
    return status;
}

// What one item must read as. The lines need only be among those shown, while clusters and
// channels must match exactly.
struct ItemCase
{
    DolbyItem_e item;
    eDolbyStream stream;
    const char* codec;
    std::vector<std::string> lines;
    std::vector<std::string> clusters;
    int channels;
};

TEST(DolbyDecoderProgramme, EachItemReadsAsTheFormatItNames)
{
    // The channel counts follow from the formats: 5.1 is five channels and the LFE, so 6; Dolby E
    // with 5.1+2 fills all eight meters with 6 + 2, which leaves no "No Audio" cluster; stereo
    // uses 2 and leaves the other meters without audio.
    const ItemCase cases[] = {
        {DolbyItem_e::Surround51, eDolbyStream::DolbyDigitalPlus, "DPlus",
         {"Stream Type \nDolby Digital Plus", "Data rate (kbps) \n 384", "Sample Rate (kHz) \n48",
          "Coding Mode\n3/2 (5.1) [L, C, R, Ls, Rs]", "LFE channel status\nON", "Dialnorm (dB)\n-23",
          "Bitstream mode \nMain audio service: complete main (CM)"},
         {"5.1", "No Audio"}, 6},
        // Atmos in Dolby Digital Plus (JOC) carries a 5.1 core.
        {DolbyItem_e::Atmos714, eDolbyStream::DolbyDigitalPlus, "DPlus",
         {"Stream Type \nDolby Digital Plus", "Data rate (kbps) \n 768", "Coding Mode\n3/2 (5.1) [L, C, R, Ls, Rs]",
          "LFE channel status\nON", "Dialnorm (dB)\n-23"},
         {"5.1", "No Audio"}, 6},
        {DolbyItem_e::DolbyE, eDolbyStream::DolbyE, "E",
         {"Stream Type \nDolby E", "Program configuration \n5.1+2", "Frame rate \n25 fps", "No. of program/s \n 2",
          "Dialogue Level \n-23 (dB)", "Audio Coding Mode\n3/2 (5.1) [L, C, R, Ls, Rs]", "LFE Channel \nOn"},
         {"P1 5.1", "P2 Stereo"}, 8},
        {DolbyItem_e::Stereo, eDolbyStream::DolbyDigital, "D",
         {"Stream Type \nDolby Digital", "Data rate (kbps) \n 192", "Coding Mode\n2/0 (stereo) [L, R]",
          "LFE channel status\nOFF", "Dialnorm (dB)\n-24"},
         {"Stereo", "No Audio"}, 2},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(cDolbyDecoderProgramme::NameOf(c.item));
        const Decoded d = Decode(cDolbyDecoderProgramme::Metadata(c.item));
        EXPECT_EQ(d.message.Stream, c.stream);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Has(d.lines, line)) << line;
        EXPECT_STREQ(d.status.DecoderState, "Decoding");
        EXPECT_STREQ(d.status.Codec, c.codec);
        const Layout layout = LayoutOf(d.status);
        EXPECT_EQ(layout.clusters, c.clusters);
        EXPECT_EQ(layout.channels, c.channels);
    }
}

TEST(DolbyDecoderProgramme, TheSequenceRepeatsAndPcmInputReadsAsPcm)
{
    const DolbyItem_e order[] = {DolbyItem_e::Surround51, DolbyItem_e::Atmos714, DolbyItem_e::DolbyE,
                                 DolbyItem_e::Stereo};
    // Runs over several rounds to show that the position may keep counting up: position 5 is 5 % 4
    // = 1, the Atmos item again.
    for (uint64_t position = 0; position < 3 * cDolbyDecoderProgramme::kItems; ++position)
        EXPECT_EQ(cDolbyDecoderProgramme::ItemAt(position), order[position % 4]) << position;

    const Decoded pcm = Decode(cDolbyDecoderProgramme::PcmMetadata());
    EXPECT_EQ(pcm.message.Stream, eDolbyStream::Pcm);
    // The whole list is compared here, not single lines, so a Dolby line shown for PCM would fail.
    EXPECT_EQ(pcm.lines, std::vector<std::string>{"Stream Type \nPCM"});
    EXPECT_EQ(pcm.status.CodecMode, 0);
}

TEST(DolbyDecoderProgramme, AtmosPresentationsCarryA714BedAndObjectsMovingInsideTheRoom)
{
    // Speaker indexes of a 7.1.4 bed: L R C LFE Ls Rs Lrs Rrs, Ltf Rtf, Ltr Rtr.
    const std::set<int32_t> bed714 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};
    // The object positions at 0 ms, which the later steps are compared with.
    std::vector<float> first;
    bool moved = false;
    // Steps through 20 seconds of programme time in tenths, 201 readings in all. The time is
    // passed in as a number, so the test does not wait.
    for (uint64_t ms = 0; ms <= 20000; ms += 100) {
        SCOPED_TRACE(ms);
        const dlb_pwk_pa_status s =
            ReadPresentations(cDolbyDecoderProgramme::Presentations(DolbyItem_e::Atmos714, ms));
        // Must stop on a wrong count, as the checks below index presentations 0 to 2.
        ASSERT_EQ(s.presentation_count, 3);
        ASSERT_NE(SelectedPresentation(s), nullptr);
        EXPECT_STREQ(s.presentations[0].name, "English");
        EXPECT_STREQ(s.presentations[1].name, "English Audio Description");
        EXPECT_STREQ(s.presentations[2].name, "International Sound");
        for (int p = 0; p < 3; ++p) {
            const dlb_pwk_presentation& pr = s.presentations[p];
            // A set, so the order in which the bed lists its speakers does not matter, but a
            // missing or an extra one does.
            std::set<int32_t> speakers;
            for (int b = 0; b < BedCount(pr); ++b)
                speakers.insert(pr.beds[b].speaker_index);
            EXPECT_EQ(speakers, bed714);
            EXPECT_GE(ObjectCount(pr), 3);
            for (int o = 0; o < ObjectCount(pr); ++o) {
                // x and y run from -1 to 1, z only from 0 to 1. The comparisons are false for a
                // NaN, so that fails as well.
                EXPECT_TRUE(pr.objects[o].x >= -1.0f && pr.objects[o].x <= 1.0f) << pr.objects[o].x;
                EXPECT_TRUE(pr.objects[o].y >= -1.0f && pr.objects[o].y <= 1.0f) << pr.objects[o].y;
                EXPECT_TRUE(pr.objects[o].z >= 0.0f && pr.objects[o].z <= 1.0f) << pr.objects[o].z;
            }
        }
        // Three numbers per object of the first presentation, so three objects give nine. The
        // other presentations are checked for range above but not for movement.
        std::vector<float> positions;
        for (int o = 0; o < ObjectCount(s.presentations[0]); ++o) {
            const dlb_pwk_object& object = s.presentations[0].objects[o];
            positions.insert(positions.end(), {object.x, object.y, object.z});
        }
        // Any difference from the first reading counts as movement, however small, and one such
        // step is enough.
        if (first.empty())
            first = positions;
        else if (positions != first)
            moved = true;
    }
    EXPECT_TRUE(moved) << "the objects stood still for 20 s";
}

// "Empty" means a complete message with a count of 0, not silence: ReadPresentations still expects
// the topic and the full number of frames.
TEST(DolbyDecoderProgramme, ItemsWithoutObjectsSendAnEmptyPresentationRecord)
{
    for (DolbyItem_e item : {DolbyItem_e::Surround51, DolbyItem_e::DolbyE, DolbyItem_e::Stereo}) {
        const dlb_pwk_pa_status s = ReadPresentations(cDolbyDecoderProgramme::Presentations(item, 1000));
        EXPECT_EQ(s.presentation_count, 0) << cDolbyDecoderProgramme::NameOf(item);
    }
    // The record made without naming an item must read the same way.
    EXPECT_EQ(ReadPresentations(cDolbyDecoderProgramme::NoPresentations()).presentation_count, 0);
}

} // namespace
