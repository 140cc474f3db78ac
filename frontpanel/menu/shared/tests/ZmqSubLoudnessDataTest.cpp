/*
 * Checks how a multi-frame loudness message becomes a LoudnessRawData_t, first by calling the
 * decoder directly and then over the IPC socket. Le16 and Message build the frames; one test hands
 * them to Decode, while the fixture publishes them and turns each record it is signalled into one
 * comma-separated line. The fixture depends on its order: bind, subscribe, connect the slot, then
 * settle on a marker message.
 */
#include "ZmqSubLoudnessData.h"

#include "FpMessagingTest.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fptest::Ms;

namespace {

// One little-endian int16 frame.
std::string Le16(int16_t v)
{
    // The split works on the unsigned value, so the bytes are plain two's complement: -231 is
    // 0xFF19 and goes out as 0x19, 0xFF.
    const uint16_t u = static_cast<uint16_t>(v);
    return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

// "LoudnessData": MaxMomentary, Momentary, ShortTerm, Integrated, Lra,
// Program (tenths of a LU), MaxTruePeak, TruePeak (hundredths of a dB),
// then the extra frames each program sends.
std::vector<std::string> Message(int extraFrames)
{
    // The topic is frame 0, so value n sits at index n. The refusal rows and shortFrame[3] below
    // count on that.
    std::vector<std::string> frames{"LoudnessData", Le16(-231), Le16(-240), Le16(-235), Le16(-230),
                                    Le16(55),       Le16(-990), Le16(-150), Le16(-9900)};
    for (int i = 0; i < extraFrames; ++i)
        frames.push_back(Le16(static_cast<int16_t>(i + 1)));
    return frames;
}

class LoudnessDataTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        ASSERT_TRUE(mPub.BindIpc(mqnames::kLc1LoudnessDataPub));
        mSub.SetupAndRun(mqnames::kLc1LoudnessDataPub);
        ASSERT_TRUE(mSub.IsPolling());
        QObject::connect(&mSub, &cZmqSubLoudnessData::sigNewLoudnessData, &mSub, [this](LoudnessRawData_t* d) {
            mExchange.events.push_back(std::to_string(d->MaxMomentary) + "," + std::to_string(d->Momentary) + "," +
                                       std::to_string(d->ShortTerm) + "," + std::to_string(d->Integrated) + "," +
                                       std::to_string(d->Lra) + "," + std::to_string(d->Program) + "," +
                                       std::to_string(d->TruePeak) + "," + std::to_string(d->MaxTruePeak));
        });
        ASSERT_TRUE(mExchange.Settle());
    }

    fptest::cFpFakePublisher mPub;
    // The marker's text ends in "8,7" because the slot prints TruePeak (frame 8) before
    // MaxTruePeak (frame 7). mPub must be declared before this member, which is built from it.
    // mSub comes last, so it is destroyed first, while the event list its slot writes to still
    // exists.
    fptest::cMarkedExchange mExchange{
        mPub, {"LoudnessData", Le16(1), Le16(2), Le16(3), Le16(4), Le16(5), Le16(6), Le16(7), Le16(8)},
        "1,2,3,4,5,6,8,7", Ms(50)};
    cZmqSubLoudnessData mSub;
};

TEST(LoudnessDataDecode, TruePeaksChangePlacesEveryFrameIsCheckedFirst)
{
    MqMessage message;
    for (const std::string& frame : Message(2))
        message.Append(frame.data(), frame.size());
    LoudnessRawData_t record{};
    ASSERT_TRUE(cZmqSubLoudnessData::Decode(message, &record));
    EXPECT_EQ(record.MaxMomentary, -231);
    EXPECT_EQ(record.Program, -990);
    EXPECT_EQ(record.TruePeak, -9900);   // frame 8
    EXPECT_EQ(record.MaxTruePeak, -150); // frame 7

    const struct {
        const char* name;
        size_t frame; // replaced by `bytes` bytes; 0: message cut after frame 7
        size_t bytes;
    } refused[] = {{"SevenValueFrames", 0, 0},
                   {"OneByteFirstFrame", 1, 1},
                   {"OneByteLastFrame", 8, 1},
                   {"ThreeByteLastFrame", 8, 3}};
    for (const auto& row : refused) {
        std::vector<std::string> frames = Message(0);
        if (row.frame == 0)
            frames.pop_back();
        else
            frames[row.frame] = std::string(row.bytes, '\x01');
        MqMessage bad;
        for (const std::string& frame : frames)
            bad.Append(frame.data(), frame.size());
        LoudnessRawData_t kept{};
        // Shows that a refused message leaves the record untouched. A decoder that stored values
        // as it went would reach a bad frame 8 with Lra already 55 and MaxMomentary already -231,
        // instead of the 77 and 0 expected here.
        kept.Lra = 77;
        EXPECT_FALSE(cZmqSubLoudnessData::Decode(bad, &kept)) << row.name;
        EXPECT_EQ(kept.Lra, 77) << row.name;
        EXPECT_EQ(kept.MaxMomentary, 0) << row.name;
    }
}

TEST_F(LoudnessDataTest, MainBoardAndAnalysisCardMessagesFillTheRecordAlike)
{
    const std::string expected = "-231,-240,-235,-230,55,-990,-9900,-150";
    EXPECT_EQ(mExchange.Exchange(Message(2)), (std::vector<std::string>{expected}));  // 10 frames
    EXPECT_EQ(mExchange.Exchange(Message(4)), (std::vector<std::string>{expected}));  // 12 frames
    std::vector<std::string> seven = Message(0);
    seven.pop_back();
    EXPECT_TRUE(mExchange.Exchange(seven).empty());
    std::vector<std::string> shortFrame = Message(2);
    shortFrame[3] = "x";
    EXPECT_TRUE(mExchange.Exchange(shortFrame).empty());
}

} // namespace
