// The meter-data watch reads the hardware managers' meter message as the
// wire carries it (7 frames, little-endian int16 levels in hundredths of a
// dB, -9900 for no signal, then four uint32 words) and calls levels moving
// only when records with levels keep changing.

#include "MeterWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sixteen levels make a 32-byte frame, low byte first. The cast to uint16_t keeps a negative
// level's bit pattern: -1234 becomes 0xFB2E, sent as 2E FB.
std::string Levels(int16_t first, int16_t rest)
{
    std::string frame;
    for (int i = 0; i < 16; ++i) {
        const uint16_t v = uint16_t(i == 0 ? first : rest);
        frame += char(v & 0xFF);
        frame += char(v >> 8);
    }
    return frame;
}

// The braces build the string from exactly four characters, so zero bytes stay in the frame.
std::string Word(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// Only channel 0 of the peak frame gets firstPeak; the other peaks and all the averages get rest.
std::vector<std::string> Message(int16_t firstPeak, int16_t rest = -9900)
{
    return {"MeterData", Levels(firstPeak, rest), Levels(rest, rest), Word(0), Word(1), Word(0xFFFF), Word(7)};
}

TEST(MeterWatchTest, DecodesTheWireFormat)
{
    MeterRecord_t r{};
    ASSERT_TRUE(cMeterWatch::Decode(Message(-1234, -2000), &r));
    EXPECT_EQ(r.peak[0], -1234);
    EXPECT_EQ(r.peak[15], -2000);
    // The average frame holds -2000 in channel 0 where the peak frame holds -1234, so swapped
    // frames would show here.
    EXPECT_EQ(r.average[0], -2000);
    EXPECT_EQ(r.clockLocked, 1u);
    EXPECT_EQ(r.validSources, 0xFFFFu);
    EXPECT_NE(cMeterWatch::Describe(r).find("-12.3"), std::string::npos) << cMeterWatch::Describe(r);
}

TEST(MeterWatchTest, RefusesMissingOrMisSizedFrames)
{
    MeterRecord_t r{};
    std::vector<std::string> shortPeak = Message(0);
    shortPeak[1].pop_back();
    std::vector<std::string> missing = Message(0);
    missing.pop_back();
    std::vector<std::string> longWord = Message(0);
    // A trailing zero leaves the little-endian value unchanged, so only the frame's length, five
    // bytes, can get it refused.
    longWord[4] += '\0';
    for (const auto& frames : {shortPeak, missing, longWord})
        EXPECT_FALSE(cMeterWatch::Decode(frames, &r));
}

TEST(MeterWatchTest, OnlyChangingLevelsCountAsMoving)
{
    MeterRecord_t r{};
    const struct {
        const char* name;
        int16_t (*peakOf)(int);
        bool moving;
    } rows[] = {
        {"no signal", [](int) { return int16_t(-9900); }, false},
        {"frozen at -20 dB", [](int) { return int16_t(-2000); }, false},
        {"moving", [](int i) { return int16_t(-2000 - 10 * (i % 7)); }, true},
    };
    // The moving row steps from -2000 down to -2060 and back every seven records, so neighbouring
    // records always differ, though in one peak only.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new watch for each row keeps one row's records out of the next one's count and
        // verdict.
        cMeterWatch watch;
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(cMeterWatch::Decode(Message(row.peakOf(i)), &r));
            watch.Add(r);
        }
        EXPECT_EQ(watch.Records(), 50u);
        EXPECT_EQ(watch.Moving(), row.moving);
    }
}

} // namespace
