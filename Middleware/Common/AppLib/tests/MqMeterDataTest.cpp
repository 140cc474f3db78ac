// The meter-data message's form held to bytes written out by hand: what a
// writer sends is exactly those bytes, and what a reader takes from them is
// the record sent; a frame missing or of another size is refused.

#include "HandBytes.h"
#include "MqLittleEndian.h"
#include "MqMeterData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Peak levels 0, -1, ..., -15 dB in hundredths, average levels -99.00 dB
// (no signal) but the last at +6.00 dB.
MqMeterData::Record SampleRecord()
{
    MqMeterData::Record r;
    for (size_t i = 0; i < MqMeterData::kMeters; ++i) {
        // Meter i gets -i dB in hundredths, so meter 15 holds -1500. Different levels make a meter
        // read from the wrong place show up.
        r.peak[i] = static_cast<int16_t>(-100 * static_cast<int>(i));
        r.average[i] = MqMeterData::kNoSignal;
    }
    r.average[15] = 600;
    // The top bit is set and the low byte is not zero, so a lost high bit or a reversed byte order
    // changes the value.
    r.phase = 0x80000005u;
    r.clockLock = 1;
    r.validSources = 0xFFFF;
    r.presetCount = 0x01020304u;
    return r;
}

// SampleRecord's message, written out: the topic and six frames.
std::vector<std::string> SampleFrames()
{
    // Meter 0 is written apart from the loop: the formula below would give 0x10000 for it, whose
    // upper part does not fit in one byte.
    std::string peak = Bytes({0x00, 0x00}), average;
    for (int i = 1; i < 16; ++i) {
        // The 16-bit two's complement of -100 * i: for i = 1 it is 0x10000 - 100 = 0xFF9C, sent as
        // 9C FF.
        const int hundredths = 0x10000 - 100 * i;
        peak += Bytes({hundredths & 0xFF, hundredths >> 8});
    }
    for (int i = 0; i < 15; ++i)
        average += Bytes({0x54, 0xD9}); // -9900
    average += Bytes({0x58, 0x02});     // 600
    return {"MeterData",
            peak,
            average,
            Bytes({0x05, 0x00, 0x00, 0x80}),
            Bytes({0x01, 0x00, 0x00, 0x00}),
            Bytes({0xFF, 0xFF, 0x00, 0x00}),
            Bytes({0x04, 0x03, 0x02, 0x01})};
}

bool SameRecord(const MqMeterData::Record& a, const MqMeterData::Record& b)
{
    // Compares field by field, not the whole struct at once, so padding bytes between fields could
    // not make equal records differ.
    return std::memcmp(a.peak, b.peak, sizeof a.peak) == 0 &&
           std::memcmp(a.average, b.average, sizeof a.average) == 0 && a.phase == b.phase &&
           a.clockLock == b.clockLock && a.validSources == b.validSources && a.presetCount == b.presetCount;
}

TEST(MqMeterDataTest, AWriterSendsTheBytesOfTheFormAndAReaderTakesTheRecordBack)
{
    const MqMeterData frames(SampleRecord());
    const std::vector<std::string> expected = SampleFrames();
    for (size_t i = 0; i < MqMeterData::kFrames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const MqBytes& sent = frames.Frames()[i];
        // The size is passed along because the frames contain zero bytes, at which a string built
        // from the pointer alone would end.
        EXPECT_EQ(std::string(static_cast<const char*>(sent.data), sent.size), expected[i + 1]);
        EXPECT_EQ(sent.size, MqMeterData::FrameSize(i + 1));
    }
    MqMeterData::Record read;
    // Decode takes the whole message, topic included, and fills a record in one go; the lines
    // after it read single frames from an MqMessage instead.
    ASSERT_TRUE(MqMeterData::Decode(expected, &read));
    EXPECT_TRUE(SameRecord(read, SampleRecord()));
    const MqMessage message = MessageOf(expected);
    ASSERT_TRUE(MqMeterData::HasFrames(message, MqMeterData::kPresetCount));
    int16_t peaks[MqMeterData::kMeters];
    MqMeterData::ReadLevels(message.Frame(MqMeterData::kPeak), peaks);
    // The last meter is checked because it is right only if all the levels before it took two
    // bytes each.
    EXPECT_EQ(peaks[15], -1500);
    EXPECT_EQ(MqMeterData::ReadWord(message.Frame(MqMeterData::kPhase)), 0x80000005u);
}

TEST(MqMeterDataTest, AFrameMissingOrOfAnotherSizeIsRefused)
{
    struct Case
    {
        const char* what;
        size_t frame;   // the frame changed
        int change;     // bytes added (negative: taken away); 0: the frame and those after it dropped
        size_t upTo;    // HasFrames up to this frame still holds
    } cases[] = {
        {"peaks a byte short", MqMeterData::kPeak, -1, 0},
        {"averages a byte long", MqMeterData::kAverage, 1, MqMeterData::kPeak},
        {"a 2-byte phase", MqMeterData::kPhase, -2, MqMeterData::kAverage},
        {"no clock-lock frame on", MqMeterData::kClockLock, 0, MqMeterData::kPhase},
        {"an 8-byte valid-sources word", MqMeterData::kValidSources, 4, MqMeterData::kClockLock},
        {"no preset count", MqMeterData::kPresetCount, 0, MqMeterData::kValidSources},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> frames = Reshaped(SampleFrames(), c.frame, c.change);
        // Starts from a full record with a phase of 7, which the sample message does not carry, so
        // a phase stored before the refusal would be noticed.
        MqMeterData::Record read = SampleRecord();
        read.phase = 7;
        EXPECT_FALSE(MqMeterData::Decode(frames, &read));
        EXPECT_EQ(read.phase, 7u) << "a refused message leaves the record as it was";
        const MqMessage message = MessageOf(frames);
        // HasFrames covers frames 1 up to last, so one bad frame fails its own number and those
        // above it. With the 8-byte valid-sources word, frame 5, it holds for 1 to 4 and fails for
        // 5 and 6.
        for (size_t last = MqMeterData::kPeak; last <= MqMeterData::kPresetCount; ++last)
            EXPECT_EQ(MqMeterData::HasFrames(message, last), last <= c.upTo) << "frames 1.." << last;
    }
}

TEST(MqMeterDataTest, FramesAfterTheFormAreNotRead)
{
    std::vector<std::string> frames = SampleFrames();
    // A seventh frame after the six of the form: Decode must accept the message and give the same
    // record, unlike a wrong size within the form.
    frames.push_back("more");
    MqMeterData::Record read;
    ASSERT_TRUE(MqMeterData::Decode(frames, &read));
    EXPECT_TRUE(SameRecord(read, SampleRecord()));
}

TEST(MqLittleEndianTest, FieldsAreWrittenLeastSignificantByteFirstAndReadBack)
{
    // One buffer serves all the widths below, so each check looks only at as many bytes as the
    // type just written has.
    uint8_t bytes[8];
    MqPutLe<int16_t>(bytes, -2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), Bytes({0xFE, 0xFF}));
    EXPECT_EQ(MqGetLe<int16_t>(bytes), -2);
    // The same -9900 that takes two bytes, 54 D9, as a level takes four here, the upper two filled
    // with the sign.
    MqPutLe<int32_t>(bytes, -9900);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), Bytes({0x54, 0xD9, 0xFF, 0xFF}));
    EXPECT_EQ(MqGetLe<int32_t>(bytes), -9900);
    MqPutLe<uint64_t>(bytes, 0x0102030405060708ull);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), Bytes({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(MqGetLe<uint64_t>(bytes), 0x0102030405060708ull);
    // Reads from a temporary string, which lives until the end of the whole expression, long
    // enough for the call.
    EXPECT_EQ(MqGetLe<uint16_t>(Bytes({0x34, 0x12}).data()), 0x1234);
}

TEST(MqLittleEndianTest, ArraysAreWrittenValueAfterValueAndReadBack)
{
    const int32_t values[3] = {1, -2, 0x01020304};
    uint8_t bytes[12];
    // No count is passed; three values of four bytes fill the 12-byte buffer exactly.
    MqPutLeArray(bytes, values);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes),
              Bytes({1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
    // Starts at zero, so a value that is not read back cannot match by chance.
    int32_t back[3] = {};
    MqGetLeArray(bytes, back);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(back[2], 0x01020304);
}

} // namespace
