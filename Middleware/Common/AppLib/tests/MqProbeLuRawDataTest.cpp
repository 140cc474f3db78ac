// The analysis card's raw loudness block held to bytes written out by hand:
// what Cardd sends is exactly those bytes, what Cardloud takes from them is
// the block sent; the first frame missing or short is named, a longer frame
// is read up to its size.

#include "HandBytes.h"
#include "MqProbeLuRawData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Channel c: peak 0xA0B0C000 + c, power 0x1122334455667700 + c; preset
// count 0x0A0B0C0D.
MqProbeLuRawData::Record SampleRecord()
{
    MqProbeLuRawData::Record r;
    for (size_t c = 0; c < MqProbeLuRawData::kChannels; ++c) {
        r.peaks[c] = 0xA0B0C000u + static_cast<uint32_t>(c);
        r.powers[c] = 0x1122334455667700ull + c;
    }
    r.presetCount = 0x0A0B0C0Du;
    return r;
}

// SampleRecord's message, written out: the topic and three frames.
std::vector<std::string> SampleFrames()
{
    std::string peaks, powers;
    for (int c = 0; c < 16; ++c) {
        peaks += Bytes({c, 0xC0, 0xB0, 0xA0});
        powers += Bytes({c, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11});
    }
    return {"ProbeLuRawData-1", peaks, powers, Bytes({0x0D, 0x0C, 0x0B, 0x0A})};
}

bool SameRecord(const MqProbeLuRawData::Record& a, const MqProbeLuRawData::Record& b)
{
    return std::memcmp(a.peaks, b.peaks, sizeof a.peaks) == 0 &&
           std::memcmp(a.powers, b.powers, sizeof a.powers) == 0 && a.presetCount == b.presetCount;
}

TEST(MqProbeLuRawDataTest, AWriterSendsTheBytesOfTheFormAndAReaderTakesTheBlockBack)
{
    const MqProbeLuRawData frames(SampleRecord());
    const std::vector<std::string> expected = SampleFrames();
    EXPECT_EQ(Sent(frames.Frames(), MqProbeLuRawData::kFrames),
              std::vector<std::string>(expected.begin() + 1, expected.end()));
    for (size_t i = 1; i <= MqProbeLuRawData::kFrames; ++i)
        EXPECT_EQ(MqProbeLuRawData::FrameSize(i), expected[i].size()) << "frame " << i;
    MqFrames received;
    ASSERT_TRUE(FramesAfterTopic(expected, &received));
    MqProbeLuRawData::Record read{};
    ASSERT_EQ(MqProbeLuRawData::Read(received, &read), MqProbeLuRawData::kRead);
    EXPECT_TRUE(SameRecord(read, SampleRecord()));
}

TEST(MqProbeLuRawDataTest, TheFirstFrameMissingOrShortIsNamedALongerOneIsReadUpToItsSize)
{
    struct Case
    {
        const char* what;
        size_t frame; // the frame changed
        int change;   // bytes added (negative: taken away); 0: the frame and those after it dropped
        size_t result;
    } cases[] = {
        {"the topic alone", MqProbeLuRawData::kPeaks, 0, MqProbeLuRawData::kPeaks},
        {"a peak word short", MqProbeLuRawData::kPeaks, -4, MqProbeLuRawData::kPeaks},
        {"a power byte short", MqProbeLuRawData::kPowers, -1, MqProbeLuRawData::kPowers},
        {"no preset count", MqProbeLuRawData::kPresetCount, 0, MqProbeLuRawData::kPresetCount},
        {"a 2-byte preset count", MqProbeLuRawData::kPresetCount, -2, MqProbeLuRawData::kPresetCount},
        {"a seventeenth power", MqProbeLuRawData::kPowers, 8, MqProbeLuRawData::kRead},
        {"an 8-byte preset count", MqProbeLuRawData::kPresetCount, 4, MqProbeLuRawData::kRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> frames = Reshaped(SampleFrames(), c.frame, c.change, '\x55');
        MqFrames received;
        ASSERT_TRUE(FramesAfterTopic(frames, &received));
        MqProbeLuRawData::Record read{};
        read.presetCount = 7;
        EXPECT_EQ(MqProbeLuRawData::Read(received, &read), c.result);
        if (c.result == MqProbeLuRawData::kRead)
            EXPECT_TRUE(SameRecord(read, SampleRecord()));
        else
            EXPECT_EQ(read.presetCount, 7u) << "a refused block leaves the record as it was";
    }
}

} // namespace
