// The loudness results held to bytes written out by hand: what Loudd and
// Cardloud send is exactly those bytes, what a reader takes from them is the
// values sent; a frame missing or of another size is refused.

#include "HandBytes.h"
#include "MqLoudnessData.h"

#include <gtest/gtest.h>

namespace {

// Loudd's form: the readings (max momentary -23.1 ... true peak none),
// then cluster 3.
const int16_t kMainBoard[] = {-231, -245, -230, -229, 57, -240, -120, MqLoudnessData::kNoTruePeak, 3};

// Frame n of the message sits at index n, since the topic takes index 0. Each value is two bytes
// in two's complement, low byte first: -231 is 0xFF19 and goes out as 19 FF.
std::vector<std::string> MainBoardFrames()
{
    return {"LoudnessData",     Bytes({0x19, 0xFF}), Bytes({0x0B, 0xFF}), Bytes({0x1A, 0xFF}),
            Bytes({0x1B, 0xFF}), Bytes({0x39, 0x00}), Bytes({0x10, 0xFF}), Bytes({0x88, 0xFF}),
            Bytes({0x54, 0xD9}), Bytes({0x03, 0x00})};
}

TEST(MqLoudnessDataTest, AWriterSendsTheBytesOfTheFormAndAReaderTakesTheValuesBack)
{
    const std::vector<std::string> expected = MainBoardFrames();
    const MqLoudnessData frames(kMainBoard, std::size(kMainBoard));
    ASSERT_EQ(frames.Count(), MqLoudnessData::kMainBoardValues);
    // Frames() holds the values without the topic, so the topic is left out of the expected side
    // too.
    EXPECT_EQ(Sent(frames.Frames(), frames.Count()), std::vector<std::string>(expected.begin() + 1, expected.end()));

    const MqMessage message = MessageOf(expected);
    int16_t values[MqLoudnessData::kMainBoardValues] = {};
    ASSERT_TRUE(MqLoudnessData::ReadValues(message, MqLoudnessData::kMainBoardValues, values));
    for (size_t i = 0; i < std::size(kMainBoard); ++i)
        EXPECT_EQ(values[i], kMainBoard[i]) << "frame " << i + 1;
    int16_t one = 0;
    ASSERT_TRUE(MqLoudnessData::ReadValue(message, MqLoudnessData::kTruePeak, &one));
    EXPECT_EQ(one, MqLoudnessData::kNoTruePeak);
    // This overload takes one frame's bytes instead of a message and a frame number; with the
    // topic at index 0, the frame number picks the right string.
    ASSERT_TRUE(MqLoudnessData::ReadValue(expected[MqLoudnessData::kMainBoardCluster], &one));
    EXPECT_EQ(one, 3);
}

TEST(MqLoudnessDataTest, CardloudsTrailingValuesFollowTheReadings)
{
    // Eight readings, then valid source 1, command 4 and cluster 2. The three differ, so two of
    // them swapped would show.
    const int16_t card[] = {-231, -245, -230, -229, 57, -240, -120, -150, 1, 4, 2};
    const MqLoudnessData frames(card, std::size(card));
    ASSERT_EQ(frames.Count(), MqLoudnessData::kCardValues);
    const std::vector<std::string> sent = Sent(frames.Frames(), frames.Count());
    // The sent list has no topic, so frame n is at n - 1 here. -150 is 0xFF6A, low byte first 6A
    // FF.
    EXPECT_EQ(sent[MqLoudnessData::kTruePeak - 1], Bytes({0x6A, 0xFF}));
    EXPECT_EQ(sent[MqLoudnessData::kValidSource - 1], Bytes({0x01, 0x00}));
    EXPECT_EQ(sent[MqLoudnessData::kCommand - 1], Bytes({0x04, 0x00}));
    EXPECT_EQ(sent[MqLoudnessData::kCardCluster - 1], Bytes({0x02, 0x00}));
}

TEST(MqLoudnessDataTest, MoreValuesThanAMessageHoldsAreNotWritten)
{
    const int16_t many[MqLoudnessData::kMaxValues + 1] = {};
    // Exactly kMaxValues is taken whole; one more gives no frames at all rather than a cut-off
    // message, and so does a null array with a count of 1.
    EXPECT_EQ(MqLoudnessData(many, MqLoudnessData::kMaxValues).Count(), MqLoudnessData::kMaxValues);
    EXPECT_EQ(MqLoudnessData(many, MqLoudnessData::kMaxValues + 1).Count(), 0u);
    EXPECT_EQ(MqLoudnessData(nullptr, 1).Count(), 0u);
}

TEST(MqLoudnessDataTest, AFrameMissingOrOfAnotherSizeIsRefused)
{
    struct Case
    {
        const char* what;
        size_t frame;      // the frame changed
        std::string bytes; // its bytes; "-": the frame and those after it dropped
    } cases[] = {
        {"a 1-byte momentary", MqLoudnessData::kMomentary, Bytes({0x0B})},
        {"a 3-byte true peak", MqLoudnessData::kTruePeak, Bytes({0x54, 0xD9, 0xFF})},
        {"an empty lra", MqLoudnessData::kLra, ""},
        {"no true peak", MqLoudnessData::kTruePeak, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> frames = MainBoardFrames();
        if (c.bytes == "-")
            frames.resize(c.frame);
        else
            frames[c.frame] = c.bytes;
        const MqMessage message = MessageOf(frames);
        int16_t values[MqLoudnessData::kReadings] = {};
        // In the true peak cases the first frame is good, so a reader that stored values while
        // still checking would overwrite this 7.
        values[0] = 7;
        EXPECT_FALSE(MqLoudnessData::ReadValues(message, MqLoudnessData::kReadings, values));
        EXPECT_EQ(values[0], 7) << "a refused message leaves the values as they were";
        int16_t one = 7;
        EXPECT_FALSE(MqLoudnessData::ReadValue(message, c.frame, &one));
        EXPECT_EQ(one, 7);
        // The count stops just before the changed frame, so damage further on must not spoil a
        // shorter read.
        EXPECT_TRUE(MqLoudnessData::ReadValues(message, c.frame - 1, values)) << "the frames before it are read";
    }
    int16_t one = 7;
    EXPECT_FALSE(MqLoudnessData::ReadValue(MessageOf(MainBoardFrames()), 0, &one)) << "the topic is no value";
}

} // namespace
