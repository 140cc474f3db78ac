/*
 * Checks that a message of separate frames is turned into a presentation status record, and that
 * the record's selection and counts are read within its bounds. MessageFrames builds the wire form
 * as strings, with Le32 and FloatBytes encoding the numbers, and ToMessage turns them into the
 * message given to ReadDolbyPersonalizationData. Filled seeds the record with markers first, so a
 * test can tell a value that was written from one that was left alone.
 */
#include "DolbyPresentation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Le32(uint32_t v)
{
    // Each cast keeps the low eight bits, so the lowest byte goes first: 100 becomes the bytes
    // 100, 0, 0, 0. The braces build the string from a list of characters, which keeps the zero
    // bytes.
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string FloatBytes(float f)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the number: 0.5f is 0x3F000000 and goes out as
    // 00 00 00 3F.
    memcpy(&bits, &f, sizeof bits);
    return Le32(bits);
}

// The frames of a message, built from the wire description: presentation p
// has header 100 + p, bed count p, beds b with speaker b + 1, source b, gain
// -b; object count 16 - p, objects o with class o % 8, position (o, -o,
// 0.5), source 200 + o, gain o; name "Presentation p".
std::vector<std::string> MessageFrames(int32_t count, int32_t selected)
{
    std::vector<std::string> frames = {"DolbyPersonalizationDataEvent", Le32(count)};
    for (int p = 0; p < 16; ++p) {
        frames.push_back(Le32(100 + p));
        frames.push_back(Le32(p));
        for (int b = 0; b < 16; ++b) {
            frames.push_back(Le32(b + 1));
            frames.push_back(std::string(1, static_cast<char>(b)));
            // Gains travel as whole numbers in two's complement: -4 goes out as FC FF FF FF and is
            // expected back as -4.0f.
            frames.push_back(Le32(static_cast<uint32_t>(-b)));
        }
        frames.push_back(Le32(16 - p));
        for (int o = 0; o < 16; ++o) {
            frames.push_back(Le32(o % 8));
            frames.push_back(FloatBytes(static_cast<float>(o)));
            frames.push_back(FloatBytes(static_cast<float>(-o)));
            frames.push_back(FloatBytes(0.5f));
            frames.push_back(std::string(1, static_cast<char>(200 + o)));
            frames.push_back(Le32(o));
        }
        frames.push_back("Presentation " + std::to_string(p));
    }
    frames.push_back(Le32(static_cast<uint32_t>(selected)));
    return frames;
}

MqMessage ToMessage(const std::vector<std::string>& frames)
{
    MqMessage message;
    // The length is passed along because frames contain zero bytes and may be empty.
    for (const std::string& f : frames)
        message.Append(f.data(), f.size());
    return message;
}

// The markers go into the count, the selection and presentation 15, so both the start and the far
// end of the record show whether the reader touched them.
dlb_pwk_pa_status Filled(int32_t marker)
{
    dlb_pwk_pa_status s;
    memset(&s, 0, sizeof s);
    s.presentation_count = marker;
    s.selected = marker;
    s.presentations[15].object_count = marker;
    strcpy(s.presentations[15].name, "kept");
    return s;
}

TEST(DolbyPresentation, CompleteMessageHas2371FramesAndFillsEveryValue)
{
    const std::vector<std::string> frames = MessageFrames(3, 2);
    // A presentation takes 2 + 16 * 3 + 1 + 16 * 6 + 1 = 148 frames, so the whole is name, count,
    // 16 * 148 = 2368 and selection: 2371.
    ASSERT_EQ(frames.size(), kDolbyPresentationFrames);
    dlb_pwk_pa_status s = Filled(-1);
    // The result counts the values stored, and the event name is not one of them.
    EXPECT_EQ(ReadDolbyPersonalizationData(ToMessage(frames), &s), kDolbyPresentationFrames - 1);
    EXPECT_EQ(s.presentation_count, 3);
    EXPECT_EQ(s.selected, 2);
    const dlb_pwk_presentation& p = s.presentations[2];
    EXPECT_EQ(p.header, 102);
    EXPECT_EQ(p.bed_count, 2);
    EXPECT_EQ(p.beds[4].speaker_index, 5);
    EXPECT_EQ(p.beds[4].source, 4);
    EXPECT_FLOAT_EQ(p.beds[4].gain, -4.0f);
    EXPECT_EQ(p.object_count, 14);
    EXPECT_EQ(p.objects[9].object_class, 1);
    EXPECT_FLOAT_EQ(p.objects[9].x, 9.0f);
    EXPECT_FLOAT_EQ(p.objects[9].y, -9.0f);
    EXPECT_FLOAT_EQ(p.objects[9].z, 0.5f);
    EXPECT_EQ(p.objects[9].source, 209);
    EXPECT_FLOAT_EQ(p.objects[9].gain, 9.0f);
    EXPECT_STREQ(p.name, "Presentation 2");
    EXPECT_STREQ(s.presentations[15].name, "Presentation 15");
    EXPECT_EQ(SelectedPresentation(s), &s.presentations[2]);
}

TEST(DolbyPresentation, ShortMessageFillsWhatItCarries)
{
    std::vector<std::string> frames = MessageFrames(4, 1);
    frames.resize(2 + 148); // the count and the first presentation only
    dlb_pwk_pa_status s = Filled(-7);
    // Of the 150 frames left, all but the event name are values. Presentation 15 and the selection
    // lie beyond the cut and keep their markers.
    EXPECT_EQ(ReadDolbyPersonalizationData(ToMessage(frames), &s), 149u);
    EXPECT_EQ(s.presentation_count, 4);
    EXPECT_STREQ(s.presentations[0].name, "Presentation 0");
    EXPECT_EQ(s.presentations[15].object_count, -7);
    EXPECT_STREQ(s.presentations[15].name, "kept");
    EXPECT_EQ(s.selected, -7);
}

TEST(DolbyPresentation, FramesOfTheWrongSizeLeaveTheirValues)
{
    std::vector<std::string> frames = MessageFrames(2, 0);
    frames[1] = "";                             // count: empty
    frames[2] = std::string(3, '\x05');         // header of presentation 0: short
    frames[3] = std::string(5, '\x05');         // bed count: long
    frames[5] = "";                             // first bed's source byte: empty
    frames[2 + 148 - 1] = std::string(40, 'N'); // a name longer than its field
    dlb_pwk_pa_status s = Filled(-3);
    s.presentations[0].header = 77;
    s.presentations[0].bed_count = 78;
    s.presentations[0].beds[0].source = 79;
    // The four frames of a wrong size are not counted, but the overlong name is: it is cut to 31
    // characters and still stored.
    EXPECT_EQ(ReadDolbyPersonalizationData(ToMessage(frames), &s),
              kDolbyPresentationFrames - 1 - 4);
    EXPECT_EQ(s.presentation_count, -3);
    EXPECT_EQ(s.presentations[0].header, 77);
    EXPECT_EQ(s.presentations[0].bed_count, 78);
    EXPECT_EQ(s.presentations[0].beds[0].source, 79);
    EXPECT_EQ(std::string(s.presentations[0].name), std::string(31, 'N'));
}

TEST(DolbyPresentation, SelectionAndCountsStayInsideTheRecord)
{
    dlb_pwk_pa_status s = Filled(0);
    // -1 and 16 are the nearest values outside the 16 presentations; 15, checked below, is the
    // last one inside.
    for (int32_t selected : {-1, 16, 1000}) {
        s.selected = selected;
        EXPECT_EQ(SelectedPresentation(s), nullptr) << selected;
    }
    s.selected = 15;
    EXPECT_EQ(SelectedPresentation(s), &s.presentations[15]);
    dlb_pwk_presentation p{};
    // Counts outside the arrays are clamped, 40 to 16 and -2 to 0, while 5 comes back unchanged.
    p.bed_count = 40;
    p.object_count = -2;
    EXPECT_EQ(BedCount(p), 16);
    EXPECT_EQ(ObjectCount(p), 0);
    p.bed_count = 5;
    EXPECT_EQ(BedCount(p), 5);
}

} // namespace
