// The fault test's state lines, from messages laid out as the programs send
// them: Rackd's JSON status documents, Cardd's probe meter record (topic,
// 32 bytes of peaks, 32 of averages, four little-endian words: phase, clock
// lock, mapped meters, preset count) and the loudness readings (one
// little-endian int16 a frame, the cluster last). Malformed messages are
// named as such, never read past their end.

#include "UnitState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds a multipart message with one frame per string, in order. Sizes are passed explicitly, so
// frames holding zero bytes keep their full length.
MqMessage Make(const std::vector<std::string>& frames)
{
    MqMessage m;
    for (const std::string& f : frames)
        m.Append(f.data(), f.size());
    return m;
}

std::string Le32(uint32_t v)
{
    // Lowest byte first: 0xFFFF becomes FF FF 00 00. The braces make a string of exactly four
    // characters, zeros included.
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

std::string Le16(int16_t v)
{
    // Going through the unsigned type makes the shift bring in zeros instead of sign bits: -230 is
    // 0xFF1A and is sent as 1A FF.
    const uint16_t u = uint16_t(v);
    return std::string{char(u & 0xFF), char(u >> 8)};
}

// A well-formed record of seven frames, with the phase fixed at 0 and filler levels; only the
// three words that show up in the state line vary.
MqMessage ProbeRecord(uint32_t lock, uint32_t mapped, uint32_t count)
{
    return Make({"ProbeMeterData-1", std::string(32, '\x9c'), std::string(32, '\x9c'), Le32(0), Le32(lock),
                 Le32(mapped), Le32(count)});
}

TEST(UnitStateTest, EachProgramsStateReadsFromItsMessage)
{
    struct Row
    {
        MqMessage message;
        // Passed as the second argument; it matters for the loudness row, whose expected line
        // starts with it.
        const char* reader;
        const char* line;
    };
    // The topic, then eleven readings. The last is 3 and the two before it are 1, so taking a
    // neighbouring frame as the cluster would fail the test.
    std::vector<std::string> cardReading = {"LoudnessData"};
    for (int16_t v : {-230, -231, -232, -233, 80, -240, -100, -120, 1, 1, 3})
        cardReading.push_back(Le16(v));
    // The vector copies its rows from the initializer list, so MqMessage has to be copyable. The
    // meter map row expects its newline to come out as a space, keeping the state on one line.
    const std::vector<Row> rows = {
        {Make({"HwmSignalStatus", R"({"PresetCount":3,"Slot":0,"Type":1,"ClkSrcLockStatus":1,"SignalStatusStr":"x"})"}),
         "", "Rackd signal: PresetCount=3 ClkSrcLockStatus=1"},
        {Make({"HwmVolume", R"({"Value":512,"ValueInPrcnt":5004,"Mute":false,"DimCut":0})"}), "",
         "Rackd volume: Value=512 Mute=false"},
        {Make({"DispMtrs2FpgaMtrs-1", "[1,2,\n3]"}), "", "Rackd meter map: [1,2, 3]"},
        {ProbeRecord(1, 0xFFFF, 8), "", "Cardd matrix: PresetCount=8 MetersValidSrcBits=0xffff ClockSrcLockStatus=1"},
        // "Count" -1 until a preset carried one.
        {ProbeRecord(0, 0, 0xFFFFFFFFu), "", "Cardd matrix: PresetCount=-1 MetersValidSrcBits=0x0000 ClockSrcLockStatus=0"},
        {Make(cardReading), "Cardloud-1", "Cardloud-1 readings: cluster 3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(UnitStateLine(r.message, r.reader), r.line) << r.line;
}

TEST(UnitStateTest, MalformedMessagesAreNamedAndOthersIgnored)
{
    struct Row
    {
        MqMessage message;
        // Empty means the message is ignored, as opposed to reported as malformed.
        const char* line;
    };
    // The bad probe records are, in turn, one word short, one average short (31 bytes) and
    // carrying a one-byte word. HwmVolumeScale shows that a topic merely starting with a known one
    // doesn't match.
    const std::vector<Row> rows = {
        {Make({"HwmSignalStatus", R"({"PresetCount":"3","ClkSrcLockStatus":1})"}), "Rackd signal: malformed"},
        {Make({"HwmSignalStatus", "{not json"}), "Rackd signal: malformed"},
        {Make({"HwmSignalStatus"}), "Rackd signal: malformed"},
        {Make({"HwmVolume", R"({"Value":512})"}), "Rackd volume: malformed"},
        {Make({"DispMtrs2FpgaMtrs-1"}), "Rackd meter map: malformed"},
        {Make({"ProbeMeterData-1", std::string(32, '\0'), std::string(32, '\0'), Le32(0), Le32(1), Le32(3)}),
         "Cardd matrix: malformed"},
        {Make({"ProbeMeterData-1", std::string(32, '\0'), std::string(31, '\0'), Le32(0), Le32(1), Le32(3), Le32(1)}),
         "Cardd matrix: malformed"},
        {Make({"ProbeMeterData-1", std::string(32, '\0'), std::string(32, '\0'), Le32(0), Le32(1), "\x03", Le32(1)}),
         "Cardd matrix: malformed"},
        {Make({"LoudnessData", "\x01"}), "Loudd readings: malformed"},
        {Make({"LoudnessData"}), "Loudd readings: malformed"},
        {Make({"HwmVolumeScale", R"({"Value":1,"Mute":true})"}), ""},
        {Make({"ProbeMeterData-2", std::string(32, '\0')}), ""},
        {Make({"MeterData"}), ""},
    };
    // One reader serves all rows; the Rackd and Cardd lines keep their own names despite it.
    for (const Row& r : rows)
        EXPECT_EQ(UnitStateLine(r.message, "Loudd"), r.line) << r.line;
    // Readings count only where a loudness program publishes.
    EXPECT_EQ(UnitStateLine(Make({"LoudnessData", Le16(1)}), ""), "");
}

TEST(UnitStateTest, TheKeyIsTheTextBeforeTheColon)
{
    // Without a colon the whole line is the key.
    EXPECT_EQ(UnitStateKey("Rackd meter map: [1, 2]"), "Rackd meter map");
    EXPECT_EQ(UnitStateKey("Cardd matrix: PresetCount=8"), "Cardd matrix");
    EXPECT_EQ(UnitStateKey("no colon"), "no colon");
}

} // namespace
