// The main board's raw loudness block held to bytes written out by hand:
// what Rackd sends is exactly those bytes, what Loudd takes from them is the
// block sent; a frame missing or short is refused, a longer one read up to
// its size.

#include "HandBytes.h"
#include "MqLoudnessDspData.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* what;
    MqLoudnessDspData::Record record;
    std::vector<std::string> frames; // the topic first
};

const Case kCases[] = {
    {"every byte its own", {0x1234, 0x0102030405060708ull},
     {"LoudnessDspData", Bytes({0x34, 0x12}), Bytes({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01})}},
    {"a full-scale peak and the largest sum", {0xFFFF, 0xFFFFFFFFFFFFFFFFull},
     {"IOMXLoudnessDspData_1", Bytes({0xFF, 0xFF}), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}},
    {"a quiet block", {1, 0x80},
     {"LoudnessDspData", Bytes({0x01, 0x00}), Bytes({0x80, 0, 0, 0, 0, 0, 0, 0})}},
};

TEST(MqLoudnessDspDataTest, AWriterSendsTheBytesOfTheFormAndAReaderTakesTheBlockBack)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const MqLoudnessDspData frames(c.record);
        const std::vector<std::string> after(c.frames.begin() + 1, c.frames.end());
        EXPECT_EQ(Sent(frames.Frames(), MqLoudnessDspData::kFrames), after);
        for (size_t i = 1; i <= MqLoudnessDspData::kFrames; ++i)
            EXPECT_EQ(MqLoudnessDspData::FrameSize(i), c.frames[i].size());
        MqFrames received;
        ASSERT_TRUE(FramesAfterTopic(c.frames, &received));
        MqLoudnessDspData::Record read{};
        ASSERT_TRUE(MqLoudnessDspData::Read(received, &read));
        EXPECT_EQ(read.truePeak, c.record.truePeak);
        EXPECT_EQ(read.power, c.record.power);
    }
}

TEST(MqLoudnessDspDataTest, AFrameMissingOrShortIsRefusedALongerOneIsReadUpToItsSize)
{
    const std::vector<std::string> sample = kCases[0].frames;
    struct Shape
    {
        const char* what;
        size_t frame; // the frame changed
        int change;   // bytes added (negative: taken away); 0: the frame and those after it dropped
        bool taken;
    } shapes[] = {
        {"no frame at all", MqLoudnessDspData::kTruePeak, 0, false},
        {"a 1-byte true peak", MqLoudnessDspData::kTruePeak, -1, false},
        {"no power frame", MqLoudnessDspData::kPower, 0, false},
        {"a 7-byte power", MqLoudnessDspData::kPower, -1, false},
        {"a 4-byte true peak", MqLoudnessDspData::kTruePeak, 2, true},
        {"a 9-byte power", MqLoudnessDspData::kPower, 1, true},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        const std::vector<std::string> frames = Reshaped(sample, s.frame, s.change, '\x55');
        MqFrames received;
        ASSERT_TRUE(FramesAfterTopic(frames, &received));
        MqLoudnessDspData::Record read{7, 9};
        EXPECT_EQ(MqLoudnessDspData::Read(received, &read), s.taken);
        EXPECT_EQ(read.truePeak, s.taken ? 0x1234 : 7);
        EXPECT_EQ(read.power, s.taken ? 0x0102030405060708ull : 9u);
    }
}

} // namespace
