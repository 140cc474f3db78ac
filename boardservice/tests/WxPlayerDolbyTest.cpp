// Dolby detection and Dolby zoom on the simulated logic: the pair test per
// detect position and hardware revision (detection words 92 / 108, auto-mute
// registers 93 / 109), the zoom source's preamble-statistics register
// (20, 21, 23, 24 for the SDI crosspoints, 22 for AES and TOSLINK, pair in
// bits 28..30), the video lines of data type 28, PCM after Dolby holding the
// zoom back 500 ms, and a zoom request with its end as a trace of register
// writes and documents. The dispatcher raises a zoom request only for the
// meter pairs 1..8.

#include "WxPlayerFixture.h"
#include "testsupport/LogCapture.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using testsupport::cLogCapture;
using testsupport::SinkRecord;

// Register with the DMA start channel in its low bits and the enable in bit 8, as the zoom trace
// below uses it.
constexpr uint32_t kMapDma = 16;
// Bits match the first detection word, which holds the pairs of positions 0 to 4. Position 5 is in
// the second word and in register 109.
constexpr uint32_t kMapDolbyAutoMute0 = 93;
constexpr uint32_t kMapDolbyAutoMute1 = 109;
// Stands for any Dolby stream in these tests: a nonzero word of this type makes the player treat
// the pair as Dolby, a zero word as PCM.
constexpr uint32_t kType21 = 21;       // a valid non-PCM data type
constexpr uint32_t kTypeLines = 28;    // carries the video lines in bits 16..26

// Adds helpers to the player fixture: one drives the detection words, the others turn published
// documents into values that can be compared.
class WxPlayerDolbyTest : public cWxPlayerFixture
{
protected:
    // Both words are always given, so flags left from an earlier row cannot remain in the word a
    // row does not use.
    void Detect(uint32_t word0, uint32_t word1)
    {
        Input({"dolby", "0", std::to_string(word0)});
        Input({"dolby", "1", std::to_string(word1)});
    }
    // The auto-mute registers as the player's masks leave them.
    void WriteAutoMutes() { ASSERT_EQ(rackd::cDolbyDetect::Existing()->WriteAutoMutes(false), 0); }

    // Uses EXPECT because a function that returns a value cannot contain ASSERT; a broken document
    // is reported and still returned.
    static rapidjson::Document Json(const std::string& text)
    {
        rapidjson::Document d;
        d.Parse(text.c_str());
        EXPECT_FALSE(d.HasParseError()) << text;
        return d;
    }
    // The zoom document's values: Pair, InputSrcIndex, SourcePair,
    // PreambleStats, ConnectorType, InputType, IsClckSrcLocked.
    static std::vector<int64_t> ZoomValues(const std::string& text)
    {
        // A member that is absent or of the wrong type becomes -1, so it shows up as a wrong value
        // in the comparison instead of stopping the test. The order is fixed: tests read
        // PreambleStats at index 3 and IsClckSrcLocked at index 6.
        const rapidjson::Document d = Json(text);
        std::vector<int64_t> out;
        for (const char* key : {"Pair", "InputSrcIndex", "SourcePair", "PreambleStats", "ConnectorType", "InputType"})
            out.push_back(d.HasMember(key) && d[key].IsUint() ? int64_t(d[key].GetUint()) : -1);
        out.push_back(d.HasMember("IsClckSrcLocked") && d["IsClckSrcLocked"].IsBool() ? d["IsClckSrcLocked"].GetBool()
                                                                                     : -1);
        return out;
    }
    // Topics of the documents published since the last Take, of the given set.
    std::vector<std::string> Topics(const std::set<std::string>& wanted, std::vector<std::string>* texts)
    {
        // Keeps the order of publication, which the zoom test compares. Take() empties the sink,
        // so documents of other topics are discarded too, and texts is appended to, not cleared.
        std::vector<std::string> out;
        for (const auto& [topic, json] : mpSink->Take())
            if (wanted.count(topic) != 0) {
                out.push_back(topic);
                if (texts != nullptr)
                    texts->push_back(json);
            }
        return out;
    }
};

// One preset with its detection words, the three words EvaluatePresetDolby() must return and the
// auto-mute registers that follow. In the returned words the first has a bit for each source pair,
// counted from 0, the other two a bit for each meter: channels 3-4 on the first two meters give
// 0x2, 0x3, 0x3.
struct PairRow_t {
    const char* what;
    int revision;
    std::vector<TestMeter_t> meters;
    std::string extra;  // a Dolby input source
    // Needed for revision 1, where a cage can be tested only while it holds a crosspoint.
    int primary;        // revision 1: crosspoint of BNC cage n made primary (0: none)
    uint32_t detect0, detect1;
    uint32_t pa, dolby, zoomable;
    uint32_t autoMute0, autoMute1; // registers 93, 109
};

// In the first word position 0 starts at bit 0, position 1 at 8, AES at 16, TOSLINK at 20 and
// position 4 at 24; position 5 starts the second word. A pair adds its number from 0: SFP cage 1
// with channels 5-6 is 24 + 2, bit 26.
TEST_F(WxPlayerDolbyTest, PairTestPerPositionAndRevision)
{
    // A fragment without outer braces, since Recall() puts it into the preset's own JSON as its
    // extra part.
    const std::string decoderSource = R"("DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"Pair":2})";
    // Several rows also flag a neighbouring bit that must be ignored, such as bit 8 beside pair 7
    // or bit 21 beside TOSLINK. The last row flags bits 0..20 and 24..31 and all of the second
    // word's low byte, and channel 200 must still find nothing.
    const PairRow_t rows[] = {
        {"rev 0 BNC cage 1 (position 0), channels 3-4: pair 1", 0,
         {{"SDI", "BNC", 1, 1, 3}, {"SDI", "BNC", 1, 1, 4}}, "", 0, 1u << 1, 0, 0x2, 0x3, 0x3, 1u << 1, 0},
        {"rev 0 BNC cage 1, channels 15-16: pair 7 has no next pair (bit 8 is crosspoint 1's)", 0,
         {{"SDI", "BNC", 1, 1, 15}, {"SDI", "BNC", 1, 1, 16}}, "", 0, (1u << 7) | (1u << 8), 0, 0x80, 0x3, 0x3, 1u << 7,
         0},
        {"rev 0 BNC cage 2 (position 1), channels 1-2: bit 8", 0,
         {{"SDI", "BNC", 2, 1, 1}, {"SDI", "BNC", 2, 1, 2}}, "", 0, 1u << 8, 0, 0x1, 0x3, 0x3, 1u << 8, 0},
        {"rev 0 SFP cage 1 (position 4), channels 5-6: bit 26", 0,
         {{"SDI", "SFP", 1, 1, 5}, {"SDI", "SFP", 1, 1, 6}}, "", 0, 1u << 26, 0, 0x4, 0x3, 0x3, 1u << 26, 0},
        {"rev 0 BNC cage 3 (position 5), channels 15-16: second word bit 7", 0,
         {{"SDI", "BNC", 3, 1, 15}, {"SDI", "BNC", 3, 1, 16}}, "", 0, 0, 1u << 7, 0x80, 0x3, 0x3, 0, 1u << 7},
        {"rev 2 SFP cage 2 (position 5), channels 1-2: second word bit 0", 2,
         {{"SDI", "SFP", 2, 1, 1}, {"SDI", "SFP", 2, 1, 2}}, "", 0, 0, 1u << 0, 0x1, 0x3, 0x3, 0, 1u << 0},
        {"rev 1 BNC cage 1 primary (position 0)", 1,
         {{"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 1, 1, 2}}, "", 1, 1u << 0, 0, 0x1, 0x3, 0x3, 1u << 0, 0},
        {"rev 1 BNC cage 2 holding no crosspoint: nothing", 1,
         {{"SDI", "BNC", 2, 1, 1}, {"SDI", "BNC", 2, 1, 2}}, "", 0, 1u << 0, 0, 0, 0, 0, 0, 0},
        {"unknown revision: nothing", -1,
         {{"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 1, 1, 2}}, "", 0, 1u << 0, 0, 0, 0, 0, 0, 0},
        {"AES channels 7-8 (position 2): bit 19, never TOSLINK's bit 20", 0,
         {{"AES", "HD15", 1, 1, 7}, {"AES", "HD15", 1, 1, 8}}, "", 0, (1u << 19) | (1u << 20), 0, 0x8, 0x3, 0x3,
         1u << 19, 0},
        {"TOSLINK (position 3): bit 20, no second pair", 0,
         {{"TOSLINK", "Optical", 1, 1, 1}, {"TOSLINK", "Optical", 1, 1, 2}}, "", 0, (1u << 20) | (1u << 21), 0, 0x1,
         0x3, 0x3, 1u << 20, 0},
        {"meters on channels 2-3: the second pair counts, the meters are PCM", 0,
         {{"SDI", "BNC", 1, 1, 2}, {"SDI", "BNC", 1, 1, 3}}, "", 0, 1u << 1, 0, 0x2, 0, 0, 1u << 1, 0},
        {"two inputs: Dolby but not zoomable", 0,
         {{"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 2, 1, 2}}, "", 0, 1u << 0, 0, 0x1, 0x3, 0, 1u << 0, 0},
        {"decoder meters: their source's pair 2 tested, no meter marked", 0,
         {{"Dolby", "DolbyDecoder", 1, 1, 1}, {"Dolby", "DolbyDecoder", 1, 1, 2}}, decoderSource, 0, 1u << 1, 0, 0x2,
         0, 0, 1u << 1, 0},
        {"SDI channel 200: no such pair", 0,
         {{"SDI", "BNC", 1, 1, 200}, {"SDI", "BNC", 1, 1, 201}}, "", 0, 0xFF1FFFFFu, 0xFFu, 0, 0, 0, 0, 0},
    };
    for (const PairRow_t& r : rows) {
        SCOPED_TRACE(r.what);
        // Set before the recall and the evaluation, because the same cage lies at a different
        // position on another revision: position 5 is BNC cage 3 on revision 0 and SFP cage 2 on
        // revision 2.
        HwRevision() = r.revision;
        if (r.primary != 0) {
            ASSERT_EQ(cFpgaCrossPointSwitch::GetInstance()->SetPrimary(0, SIOCT_BNC, r.primary, 1), 0);
        }
        // The preset comes first, then the flags, then the evaluation, whose masks
        // WriteAutoMutes() finally puts into the registers.
        Recall(r.meters, r.extra);
        Detect(r.detect0, r.detect1);
        EXPECT_EQ(Player().EvaluatePresetDolby(), (std::vector<uint32_t>{r.pa, r.dolby, r.zoomable}));
        WriteAutoMutes();
        EXPECT_EQ(Reg(kMapDolbyAutoMute0), r.autoMute0) << "auto-muted pairs of the first set";
        // The second set has eight pairs, so the comparison is limited to the low byte.
        EXPECT_EQ(Reg(kMapDolbyAutoMute1) & 0xFFu, r.autoMute1) << "auto-muted pairs of the second set";
    }
}

TEST_F(WxPlayerDolbyTest, InputMatrixPairsCountInThePresetStatusAndMarkOnlyTheirOwnMasks)
{
    // AES channels 3-4 are pair 1, which is bit 16 + 1 = 17 of the first detection word.
    RecallIoMatrix({{"AES", "HD15", 1, 1, 3}, {"AES", "HD15", 1, 1, 4}});
    Recall({{"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 1, 1, 2}});
    // Flags one pair for the preset, bit 0, and one for the matrix, bit 17.
    Detect((1u << 0) | (1u << 17), 0);
    EXPECT_EQ(Player().EvaluatePresetDolby(), (std::vector<uint32_t>{0x3, 0x3, 0x3}))
        << "pair 0 of the preset and pair 1 of the matrix; only the preset's meters marked";
    // The matrix evaluation reports its own pair alone, 0x2, while its two meters fill the same
    // mask bits 0 and 1 as the preset's meters did above.
    EXPECT_EQ(Player().EvaluateIoMatrixDolby(), (std::vector<uint32_t>{0x2, 0x3, 0x3}));
}

// Input of one SelectZoomSource() call and what the player must hold afterwards.
struct SourceRow_t {
    const char* what;
    int revision;
    const char* type;
    int connector;
    int cage;
    // Counted from 0, unlike the Pair member in the preset JSON, which starts at 1.
    int pair;
    int reg;    // 0: none
    // Crosspoint number for SDI, -1 for sources without one.
    int index;  // miZoomInputIndex
    // The pair as the register counts it, or -1 if the source has no such pair.
    int sourcePair;
};

TEST_F(WxPlayerDolbyTest, ZoomSourceRegisterPerPositionAndRevision)
{
    // AES and TOSLINK share register 22: AES pair 2 stays 2, while TOSLINK's single pair becomes
    // 4. SDI pair 8 does not fit the three bits 28..30, so no register is chosen although index
    // and pair are still kept.
    const SourceRow_t rows[] = {
        {"rev 0 SDI BNC cage 1", 0, "SDI", SIOCT_BNC, 1, 3, 20, 0, 3},
        {"rev 0 SDI BNC cage 2", 0, "SDI", SIOCT_BNC, 2, 0, 21, 1, 0},
        {"rev 0 SDI SFP cage 1", 0, "SDI", SIOCT_SFP, 1, 7, 23, 2, 7},
        {"rev 2 SDI BNC cage 3", 2, "SDI", SIOCT_BNC, 3, 1, 24, 3, 1},
        {"rev 1 SDI BNC cage 1, primary", 1, "SDI", SIOCT_BNC, 1, 2, 20, 0, 2},
        {"rev 1 SDI SFP cage 2, no crosspoint", 1, "SDI", SIOCT_SFP, 2, 2, 0, -1, 2},
        {"AES", 0, "AES", SIOCT_HD15, 1, 2, 22, -1, 2},
        {"TOSLINK: pair plus 4", 0, "TOSLINK", SIOCT_OPTICAL, 1, 0, 22, -1, 4},
        {"TOSLINK has no second pair", 0, "TOSLINK", SIOCT_OPTICAL, 1, 1, 0, -1, -1},
        {"MADI: nothing to watch", 0, "MADI", SIOCT_BNC, 1, 0, 0, -1, 0},
        {"SDI pair 8: beyond the register's field", 0, "SDI", SIOCT_BNC, 1, 8, 0, 0, 8},
    };
    const std::map<std::string, int> types = {{"SDI", SIT_SDI}, {"AES", SIT_AES}, {"TOSLINK", SIT_TOSLINK},
                                              {"MADI", SIT_MADI}};
    for (const SourceRow_t& r : rows) {
        SCOPED_TRACE(r.what);
        HwRevision() = r.revision;
        // Gives the crosspoint to BNC cage 1, so the first revision 1 row finds a register and the
        // SFP cage 2 row finds none.
        if (r.revision == 1) {
            ASSERT_EQ(cFpgaCrossPointSwitch::GetInstance()->SetPrimary(0, SIOCT_BNC, 1, 1), 0);
        }
        // Leaves out the writes made above, because the comparison at the end takes in every
        // register write since this point.
        Mark();
        Player().SelectZoomSource(0, r.connector, types.at(r.type), r.cage, 1, r.pair);
        EXPECT_EQ(Player().PreambleRegister(), r.reg);
        EXPECT_EQ(Player().ZoomInputIndex(), r.index);
        EXPECT_EQ(Player().ZoomSourcePair(), r.sourcePair);
        // -1 is no possible register word, so whatever is read next counts as a change.
        EXPECT_EQ(Player().LastPreamble(), -1) << "the next word is a first report";
        // Stays empty for sources without a register, which then must not cause any write. Pair 3
        // on register 20 expects 3 << 28, 0x30000000.
        std::vector<RegAccess_t> expected;
        if (r.reg != 0)
            expected.push_back({'W', uint32_t(r.reg), uint32_t(r.sourcePair) << 28});
        EXPECT_EQ(Writes(), expected);
    }
}

TEST_F(WxPlayerDolbyTest, DataType28KeepsItsLinesOnceTheUpperOfTwoAlternatingValuesWasStored)
{
    Recall({{"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 1, 1, 2}},
           R"("DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"Pair":1})");
    // The accessor returns a reference, so this sets the player's own flag. It makes the zoom
    // follow the decoder's input source without a pair request.
    Player().ZoomDecoderInput() = true;
    Player().SelectZoomDecoderInput();
    ASSERT_EQ(Player().PreambleRegister(), 20);
    // A value one below the stored one is taken as the same line count: 1079 after 1080 stays
    // 1080, 719 after 720 stays 720. Others replace it, including a value one above, as 721 after
    // 720.
    const struct {
        uint32_t m;
        uint32_t lines;
    } rows[] = {{1080, 1080}, {1079, 1080}, {1080, 1080}, {1079, 1080}, {720, 720}, {719, 720}, {721, 721}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m);
        // The shift binds tighter than the OR: 1080 lines give 0x0438001C, with type 28 in the low
        // bits.
        SetReg(20, kTypeLines | r.m << 16);
        Player().ProcessDolbyZoom(false);
        EXPECT_EQ(Player().VideoLines(), r.lines);
    }
    // The same data type from the AES register carries no lines.
    Recall({{"AES", "HD15", 1, 1, 1}, {"AES", "HD15", 1, 1, 2}},
           R"("DolbyInputSource":{"Type":"AES","ConnectorType":"HD15","Cage":1,"Pair":1})");
    // The new preset has another source, so the register has to be selected again before a word is
    // set in it.
    Player().SelectZoomDecoderInput();
    ASSERT_EQ(Player().PreambleRegister(), 22);
    SetReg(22, kTypeLines | 1080u << 16);
    Player().ProcessDolbyZoom(false);
    // Neither the 1080 in the word nor the 721 stored from the SDI source may appear here.
    EXPECT_EQ(Player().VideoLines(), 0u);
}

TEST_F(WxPlayerDolbyTest, PcmAfterDolbyHoldsTheZoomBackHalfASecondAndPublishesAnUpdate)
{
    // The two decoder meters are the ones that switch between decoder channels and the plain pair
    // as the stream changes.
    Recall({{"Dolby", "DolbyDecoder", 1, 1, 1}, {"Dolby", "DolbyDecoder", 1, 1, 2}, {"MADI", "BNC", 1, 1, 3}},
           R"("DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"InputNo":1,"Pair":1})");
    Player().ZoomDecoderInput() = true;
    Player().SelectZoomDecoderInput();
    (void)mpSink->Take();

    // The rows form one sequence and depend on their order: the player remembers the last report,
    // so a repeated PCM word publishes nothing, and the clock loss is logged and published when it
    // follows Dolby but not when it follows PCM.
    struct Row {
        const char* what;
        uint32_t word;   // register 20
        // Passed to ProcessDolbyZoom(); true stands for a lost clock, which overrides the word in
        // the register with 0.
        bool restart;
        const char* topic; // nullptr: nothing published
        // Compared, like locked, for rows that expect a document; the others hold 0 here.
        int64_t stats;
        int64_t locked;
        // 192 is the decoder's first channel, 128 the first channel of the plain SDI pair.
        int meter1;        // logic channel of logic meter 0 afterwards
        // Both PCM and an invalid type after Dolby hold back for 500 ms, a lost clock for 1000 ms.
        int64_t delayMs;   // preset timer restarted with (-1: not restarted)
        const char* warning;
    } const rows[] = {
        {"Dolby: first report, the decoder's channels", kType21, false, "HwmDlbZoom", kType21, 1, 192, -1, nullptr},
        {"PCM: the plain pair, held back 500 ms", 0, false, "HwmDlbZoomUpdate", 0, 1, 128, 500,
         "Forcing PCM change delay to avoid coruppt stream data!"},
        {"PCM again: nothing", 0, false, nullptr, 0, 0, 128, -1, nullptr},
        {"clock lost while PCM: forced 0, not logged again", kType21, true, nullptr, 0, 0, 128, -1, nullptr},
        {"Dolby again", kType21, false, "HwmDlbZoomUpdate", kType21, 1, 192, -1, nullptr},
        {"clock lost: forced 0, reported unlocked", kType21, true, "HwmDlbZoomUpdate", 0, 0, 128, 1000,
         "Unlocked signal : preamble stats forced to zero!"},
        {"Dolby again after the lock", kType21, false, "HwmDlbZoomUpdate", kType21, 1, 192, -1, nullptr},
        {"invalid data type 5: forced 0", 5, false, "HwmDlbZoomUpdate", 0, 0, 128, 500,
         "Invalid signal type : preamble stats forced to zero!"},
        {"Dolby with the pair selector read back in bits 28..30", (1u << 28) | kType21, false, "HwmDlbZoomUpdate",
         kType21, 1, 192, -1, nullptr},
        {"PCM with the pair selector read back", 1u << 28, false, "HwmDlbZoomUpdate", 0, 1, 128, 500,
         "Forcing PCM change delay to avoid coruppt stream data!"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The pair selector in bits 28..30 can be read back with the data type. It has to be
        // masked off, or the last row's word, 1 << 28, would not be seen as PCM.
        SetReg(20, r.word);
        Player().PresetTimer().SetTimeout(1); // stopped: a restart shows as a running timer
        // Created anew for each row, so a warning from an earlier row cannot satisfy this one.
        cLogCapture log;
        Player().ProcessDolbyZoom(r.restart);
        std::vector<std::string> texts;
        const auto topics = Topics({"HwmDlbZoom", "HwmDlbZoomUpdate"}, &texts);
        if (r.topic == nullptr) {
            EXPECT_TRUE(topics.empty());
        } else {
            // An ASSERT, because the next lines use texts[0], which exists only if exactly one
            // document was published.
            ASSERT_EQ(topics, std::vector<std::string>{r.topic});
            const auto v = ZoomValues(texts[0]);
            EXPECT_EQ(v[3], r.stats) << texts[0];
            EXPECT_EQ(v[6], r.locked) << texts[0];
        }
        EXPECT_EQ(MatrixChannel(0), r.meter1);
        cTimer& timer = Player().PresetTimer();
        if (r.delayMs < 0) {
            EXPECT_TRUE(timer.IsExpired()) << "not restarted";
        } else {
            // The clock counts nanoseconds. For 500 ms it moves to 499 ms, where the timer must
            // still run, and then 2 ms further to 501 ms, where it must have ended.
            mClock.Advance(uint64_t(r.delayMs - 1) * 1000000u);
            EXPECT_FALSE(timer.IsExpired()) << "held back " << r.delayMs << " ms";
            mClock.Advance(2000000u);
            EXPECT_TRUE(timer.IsExpired());
        }
        const std::vector<std::string> messages = log.Messages();
        // Keeps just the two kinds of message this test is about, so other log lines do not
        // disturb the rows that expect no warning.
        std::vector<std::string> warnings;
        for (const std::string& m : messages)
            if (m.find("forced to zero") != std::string::npos || m.find("Forcing PCM") != std::string::npos)
                warnings.push_back(m);
        const auto has = [&](const char* text) {
            return std::any_of(warnings.begin(), warnings.end(),
                               [&](const std::string& m) { return m.find(text) != std::string::npos; });
        };
        if (r.warning != nullptr)
            EXPECT_TRUE(has(r.warning)) << ::testing::PrintToString(messages);
        else
            EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
    }
}

// Follows one zoom through the player twice: Dolby sends the meters to the decoder's channels, PCM
// sends them back to the plain pair. The order of the register writes is part of the check.
TEST_F(WxPlayerDolbyTest, ZoomRequestAndItsEndAsRegisterWritesAndDocuments)
{
    Recall({{"SDI", "BNC", 1, 1, 1}, {"SDI", "BNC", 1, 1, 2}, {"SDI", "BNC", 1, 1, 3}, {"SDI", "BNC", 1, 1, 4}});
    Detect(1u << 1, 0); // the logic flags pair 1 (channels 3-4) of crosspoint 0
    // Pair 1 is on the third and fourth meters, so the meter masks have bits 2 and 3, 0xC.
    ASSERT_EQ(Player().EvaluatePresetDolby(), (std::vector<uint32_t>{0x2, 0xC, 0xC}));
    // Creating the matrix here keeps its initial route writes out of the trace, which starts at
    // the Mark() further down.
    ASSERT_NE(cFpgaMatrix::GetInstance(), nullptr); // created with its route matrix written
    // Bit 8 is the enable, so the first DMA write of the zoom, 0x000, can be seen to clear it.
    SetReg(kMapDma, 0x100); // DMA running from channel 0
    (void)mpSink->Take();
    // The trace is limited to DMA, preamble, auto-mute and route registers; writes to others are
    // allowed and not compared.
    const std::set<uint32_t> watched = {kMapDma, 20, kMapDolbyAutoMute0, 97, 98, 99, 100};
    // Writes() keeps the order in which the logic was written, and the filter does not change it.
    auto trace = [&] {
        std::vector<RegAccess_t> out;
        for (const RegAccess_t& w : Writes())
            if (watched.count(w.map) != 0)
                out.push_back(w);
        return out;
    };
    const std::set<std::string> documents = {"HwmDlbZoom", "HwmDlbZoomUpdate", "HwmDolbyDetectionStatus",
                                             "DispMtrs2FpgaMtrs-1"};

    // The request for pair 2 (meters 3-4), then a Dolby word.
    Mark();
    Player().ZoomActive() = true;
    Player().SelectZoomPair(2);
    // Set after SelectZoomPair(), because selecting the pair itself writes register 20.
    SetReg(20, kType21);
    Player().ProcessDolbyZoom(false);
    // A route register holds four logic meters, one byte each with the lowest meter in the lowest
    // byte: 0xC3C2C1C0 sends meters 0 to 3 to channels 192 to 195. The DMA is disabled before the
    // routes change and gets its new start channel last: 130 is 128 for the SDI block plus 2 for
    // channel 3.
    const std::vector<RegAccess_t> zoomIn = {
        {'W', 20, 1u << 28},        // pair 1 of the source watched
        {'W', kMapDma, 0x000},      // DMA disabled
        {'W', 97, 0xC3C2C1C0u},     // logic meters 0..15: decoder channels 192..207
        {'W', 98, 0xC7C6C5C4u},
        {'W', 99, 0xCBCAC9C8u},
        {'W', 100, 0xCFCECDCCu},
        {'W', kMapDolbyAutoMute0, 1u << 1}, // only the flagged pair auto-muted
        {'W', kMapDma, 130},        // DMA from the pair's first channel (SDI block 0, channel 3)
    };
    EXPECT_EQ(trace(), zoomIn);
    std::vector<std::string> texts;
    EXPECT_EQ(Topics(documents, &texts),
              (std::vector<std::string>{"DispMtrs2FpgaMtrs-1", "HwmDolbyDetectionStatus", "HwmDlbZoom"}));
    // Checked before texts is indexed, and it confirms that each topic brought its own document.
    ASSERT_EQ(texts.size(), 3u);
    const rapidjson::Document array = Json(texts[1]);
    ASSERT_TRUE(array.IsArray());
    for (const auto& v : array.GetArray())
        EXPECT_STREQ(v.GetString(), "PCM") << "the zoomed pair is shown decoded";
    // The 2 is the meter pair counted from 1 and the third value, 1, the source pair counted from
    // 0; both mean channels 3-4.
    EXPECT_EQ(ZoomValues(texts[2]), (std::vector<int64_t>{2, 0, 1, kType21, SIOCT_BNC, SIT_SDI, 1}));

    // The stream turns to PCM: the pair on logic meters 0/8 and 1/9.
    Mark();
    // The word 0 is PCM. The zoom request stays active, so only the stream has changed.
    SetReg(20, 0);
    Player().ProcessDolbyZoom(false);
    // 0xFFFF8382 puts channel 130 on the first meter of the register, 131 on the second, and 255,
    // meaning off, on the other two. Registers 97 and 99 start at meters 0 and 8, so the pair
    // appears in both places. This time the auto-mutes are cleared first.
    const std::vector<RegAccess_t> zoomOut = {
        {'W', kMapDolbyAutoMute0, 0},  // auto-mutes cleared
        {'W', kMapDma, 130},           // DMA disabled (the enable bit was clear)
        {'W', 97, 0xFFFF8382u},        // meters 0, 1: channels 3, 4 of block 0
        {'W', 98, 0xFFFFFFFFu},
        {'W', 99, 0xFFFF8382u},        // meters 8, 9: the same
        {'W', 100, 0xFFFFFFFFu},
    };
    EXPECT_EQ(trace(), zoomOut);
    // Topics() appends, so without this texts[1] would still be a document of the first half.
    texts.clear();
    EXPECT_EQ(Topics(documents, &texts), (std::vector<std::string>{"DispMtrs2FpgaMtrs-1", "HwmDlbZoomUpdate"}));
    ASSERT_EQ(texts.size(), 2u);
    // Same pair and source as before with statistics 0; the source still counts as locked, because
    // the stream is PCM and the clock was not lost.
    EXPECT_EQ(ZoomValues(texts[1]), (std::vector<int64_t>{2, 0, 1, 0, SIOCT_BNC, SIT_SDI, 1}));
}

TEST_F(WxPlayerDolbyTest, DecoderMetersTakeThePlainPairOfTheDecodersSourceWhileItCarriesPcm)
{
    // The preset order gives the logic meter numbers 0 to 7 used below. Source pair 3 is channels
    // 5-6, so its logic channels are 128 + 4 = 132 and 133.
    Recall({{"Dolby", "DolbyDecoder", 1, 1, 1},
            {"Dolby", "DolbyDecoder", 1, 1, 2},
            {"Dolby", "DolbyDecoder", 1, 1, 3},
            {"Dolby", "DolbyDecoder", 1, 1, 9},
            {"Dolby", "DolbyDecoder", 1, 1, 10},
            {"Dolby", "DolbyDecoder", 1, 1, 16},
            {"MADI", "BNC", 1, 1, 5},
            {"MADI", "BNC", 1, 1, 0}},
           R"("DolbyInputSource":{"Type":"SDI","ConnectorType":"BNC","Cage":1,"InputNo":1,"Pair":3})");
    Player().RouteDecoderMeters();
    // Two numbers can differ for one meter: the logic channel follows the plain pair, while the
    // table keeps the channel number of the preset. Decoder 9 is fed from 132 but still listed as
    // 9.
    const struct {
        const char* what;
        int channel;    // logic channel
        uint32_t table; // the reader's channel
    } rows[] = {
        {"decoder 1: the pair's first channel (SDI block 0, channel 5)", 132, 1},
        {"decoder 2: its second", 133, 2},
        {"decoder 3: off", 255, 3},
        {"decoder 9 (down-mix left): the first", 132, 9},
        {"decoder 10: the second", 133, 10},
        {"decoder 16: off", 255, 16},
        {"MADI 5 keeps its input", 4, 5},
        {"no channel: off", 255, 0},
    };
    // The row index is the logic meter, so the rows have to stay in the order of the recalled
    // meters.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(MatrixChannel(i), rows[i].channel);
        // The first check reads the matrix object, this one the register, so a route that was
        // stored but not written is noticed.
        EXPECT_EQ(RouteChannel(i), uint32_t(rows[i].channel)) << "route matrix register";
        EXPECT_EQ(TableEntry(0, i), rows[i].table);
    }
}

TEST_F(WxPlayerDolbyTest, ZoomOutputsTakeTheDecodersChannelsAtUnityGain)
{
    // Builds the JSON of one output with a single left and right pair. The source lists are passed
    // as text, and mix sets SpeakerMix, the one flag in which the three outputs differ.
    auto pair = [](const char* connector, const char* output, bool mix, const char* sources1, const char* sources2) {
        return std::string("\"") + connector + "\":{\"" + output + "\":{\"Pairs\":[{\"Pair\":1,\"SpeakerMix\":" +
               (mix ? "true" : "false") +
               ",\"SoloMute\":false,\"HeadphoneMute\":false,\"VolumeControl\":true,\"BalanceControl\":true,"
               "\"OutputChannels\":[{\"OutputTrimDb\":0,\"Speaker\":\"Left\",\"MeterSources\":" +
               sources1 + "},{\"OutputTrimDb\":0,\"Speaker\":\"Right\",\"MeterSources\":" + sources2 + "}]}]}}";
    };
    // The preset sources differ from those the zoom must set: AES starts with 5 and 6 and has to
    // end with 1 and 2, analog starts with 1 and 2 and has to end with 9 and 10.
    const std::string routing = "\"AudioOutputRouting\":{\"0\":{" + pair("HD15", "AES", false, "[5]", "[6]") + "," +
                                pair("XLR", "Analog", false, "[1]", "[2]") + "," +
                                pair("6.35mm", "SpeakerHeadphone", true, "[1]", "[2]") + "}}";
    Recall({{"SDI", "BNC", 1, 1, 1, 0, -6}, {"SDI", "BNC", 1, 1, 2, 0, -6}}, routing);
    // From here the writes belong to ApplyZoomOutputRouting(), so the mixer words collected below
    // are those of the zoom alone.
    Mark();
    Player().ApplyZoomOutputRouting();

    const cPresetParser& preset = mpRequests->mPreset;
    // A missing routing entry gives an empty list, which fails the comparison instead of reading
    // through a null pointer.
    auto sources = [&](int connector, int output, int channel) {
        const auto e = preset.GetAudChannelRouting(0, SysIOConnectorType_e(connector), SysOutputType_e(output), channel);
        return e != nullptr ? std::vector<int>(e->GetMeterSources().begin(), e->GetMeterSources().end())
                            : std::vector<int>{};
    };
    EXPECT_EQ(sources(SIOCT_HD15, SOT_AES, 1), (std::vector<int>{1}));
    EXPECT_EQ(sources(SIOCT_HD15, SOT_AES, 2), (std::vector<int>{2}));
    EXPECT_EQ(sources(SIOCT_XLR, SOT_ANALOG, 1), (std::vector<int>{9})) << "the down-mix";
    EXPECT_EQ(sources(SIOCT_XLR, SOT_ANALOG, 2), (std::vector<int>{10}));
    // The output with SpeakerMix takes all sixteen decoder channels, odd ones left and even ones
    // right.
    EXPECT_EQ(sources(SIOCT_6_35mm, SOT_SPEAKERS, 1), (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(sources(SIOCT_6_35mm, SOT_SPEAKERS, 2), (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(preset.GetVolumeDb(0, 99), 0) << "meter volumes back to 0 dB";

    // The mixers as the logic latched them: 0 dB is 8192.
    std::map<uint32_t, uint32_t> words;
    uint32_t data = 0;
    // A mixer word takes two writes: the value goes to register 102, then a write to 101 with bit
    // 31 set latches it at the address in the remaining bits. The loop therefore carries the last
    // value along, and a later latch at the same address replaces the earlier one.
    for (const RegAccess_t& w : Writes()) {
        if (w.map == 102)
            data = w.value;
        else if (w.map == 101 && (w.value & 0x80000000u) != 0)
            words[w.value & 0x7FFFFFFFu] = data;
    }
    // A mixer has 16 inputs, so input 4 of mixer 2 would be address 36. Inputs count from 0 and
    // meter sources from 1: source 1 is input 0. An address that was never latched counts as gain
    // 0.
    auto gain = [&](int connector, int output, int channel, int input) {
        const auto it = words.find(uint32_t(16 * cOutputMixerSet::GetMixerIndex(connector, output, channel) + input));
        return it == words.end() ? 0u : it->second & 0xFFFFu;
    };
    EXPECT_EQ(gain(SIOCT_HD15, SOT_AES, 1, 0), 8192u);
    // Input 4 is source 5 from the preset; if it stayed open, the old source would be heard
    // together with the decoder's.
    EXPECT_EQ(gain(SIOCT_HD15, SOT_AES, 1, 4), 0u) << "its preset source silenced";
    // Input 9 is source 10, the right channel of the down-mix; the preset's source 2 is input 1
    // and has to be closed.
    EXPECT_EQ(gain(SIOCT_XLR, SOT_ANALOG, 2, 9), 8192u);
    EXPECT_EQ(gain(SIOCT_XLR, SOT_ANALOG, 2, 1), 0u);
    // Even inputs are the odd sources and so belong to the left side: input 0 is source 1 and goes
    // left, input 1 is source 2 and goes right.
    for (int input = 0; input < 16; ++input) {
        EXPECT_EQ(gain(SIOCT_6_35mm, SOT_SPEAKERS, 1, input), input % 2 == 0 ? 8192u : 0u) << input;
        EXPECT_EQ(gain(SIOCT_6_35mm, SOT_SPEAKERS, 2, input), input % 2 == 1 ? 8192u : 0u) << input;
    }
}

TEST_F(WxPlayerDolbyTest, DispatcherRaisesAZoomRequestOnlyForMeterPairsOneToEight)
{
    // Covers both sides of each limit, 0 and 1 as well as 8 and 9, then a negative number and a
    // number given as text.
    const struct {
        const char* doc;
        bool raised;
    } rows[] = {
        {R"({"Pair":0})", false}, {R"({"Pair":1})", true},  {R"({"Pair":8})", true},
        {R"({"Pair":9})", false}, {R"({"Pair":-1})", false}, {R"({"Pair":"2"})", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.doc);
        // Cleared for each row, since a flag raised by an accepted pair would otherwise still be
        // set when the next row is refused.
        mpRequests->mbZoomPairRequest = false;
        cLogCapture log;
        // Dispatch() returns 0 for refused pairs too, so the refusal shows in the flag and the
        // log, not in the result.
        ASSERT_EQ(Dispatch("DolbyZoomPair", r.doc), 0);
        EXPECT_EQ(mpRequests->mbZoomPairRequest, r.raised);
        size_t refusals = 0;
        // Counts warnings and anything more severe, so an accepted pair must log none and a
        // refused one exactly one.
        for (const SinkRecord& rec : log.Records())
            refusals += rec.level >= static_cast<int>(MsgLevel_Warn) ? 1 : 0;
        EXPECT_EQ(refusals, r.raised ? 0u : 1u) << "a refused pair is logged";
    }
}

} // namespace
