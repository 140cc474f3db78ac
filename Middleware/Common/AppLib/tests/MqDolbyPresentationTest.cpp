// The Dolby presentation message held to bytes written out by hand: the
// values of each kind become exactly those bytes and come back from them,
// and the walk visits the frames in the message's order and number.

#include "HandBytes.h"
#include "MqDolbyPresentation.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The pointer is into the string's own storage. A temporary passed here lives until the end of the
// full expression, long enough for the read around it.
const uint8_t* Data(const std::string& frame)
{
    return reinterpret_cast<const uint8_t*>(frame.data());
}

TEST(MqDolbyPresentationTest, ValuesAreWrittenAsTheirBytesAndReadBack)
{
    EXPECT_EQ(MqDolbyPresentation::NumberFrame(-2), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(MqDolbyPresentation::ReadNumber(Data(Bytes({0x10, 0x00, 0x00, 0x00}))), 16);
    EXPECT_EQ(MqDolbyPresentation::FloatFrame(-0.5f), Bytes({0x00, 0x00, 0x00, 0xBF}));
    EXPECT_EQ(MqDolbyPresentation::FloatFrame(1.0f), Bytes({0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(MqDolbyPresentation::ReadFloat(Data(Bytes({0x00, 0x00, 0x40, 0x3F}))), 0.75f);
    // A gain travels as an integer: 100.0f becomes 0x64, where FloatFrame would give the float's
    // bit pattern.
    EXPECT_EQ(MqDolbyPresentation::GainFrame(100.0f), Bytes({0x64, 0x00, 0x00, 0x00})) << "a whole number";
    EXPECT_EQ(MqDolbyPresentation::ReadGain(Data(Bytes({0x64, 0x00, 0x00, 0x00}))), 100.0f);
    EXPECT_EQ(MqDolbyPresentation::ByteFrame(7), Bytes({0x07}));
}

// Records every visit: its kind letter, in order.
struct Trace
{
    std::string kinds;
    // Templates accept a member of whatever type and ignore its value, so plain ints can fill
    // every field below.
    template <class T> void Number(T&) { kinds += 'n'; }
    template <class T> void Float(T&) { kinds += 'f'; }
    template <class T> void Gain(T&) { kinds += 'g'; }
    template <class T> void Byte(T&) { kinds += 'b'; }
    template <class T> void Text(T&) { kinds += 't'; }
};

// Walk reaches the fields by name, so the names in these structs must match those it uses.
struct Bed
{
    int speaker_index, source, gain;
};
struct Object
{
    int object_class, x, y, z, source, gain;
};
struct Presentation
{
    int header, bed_count;
    std::array<Bed, MqDolbyPresentation::kBeds> beds;
    int object_count;
    std::array<Object, MqDolbyPresentation::kObjects> objects;
    int name;
};
struct Status
{
    int presentation_count;
    std::array<Presentation, MqDolbyPresentation::kPresentations> presentations;
    int selected;
};

TEST(MqDolbyPresentationTest, TheWalkVisitsTheFramesInTheMessagesOrder)
{
    Trace trace;
    Status status{};
    MqDolbyPresentation::Walk(trace, status);
    // Worked count: a presentation is 2 + 16*3 + 1 + 16*6 + 1 = 148 visits; 16 of them plus the
    // count and the selected index make 2370, and the topic makes 2371.
    ASSERT_EQ(trace.kinds.size() + 1, MqDolbyPresentation::kMessageFrames) << "every frame but the topic";
    EXPECT_EQ(MqDolbyPresentation::kMessageFrames, 2371u);
    std::string presentation = "nn";
    for (int i = 0; i < 16; ++i)
        presentation += "nbg";
    presentation += "n";
    for (int i = 0; i < 16; ++i)
        presentation += "nfffbg";
    presentation += "t";
    EXPECT_EQ(trace.kinds.substr(0, 1 + presentation.size()), "n" + presentation);
    // The last presentation starts at 1 + 15*148 = 2221, so a visit missed or added in an earlier
    // one would shift this slice.
    EXPECT_EQ(trace.kinds.substr(1 + 15 * presentation.size(), presentation.size()), presentation);
    EXPECT_EQ(trace.kinds.back(), 'n') << "the selected index last";
}

} // namespace
