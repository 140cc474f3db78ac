// The card's dispatcher and what it reads of the main board and the
// application servers: the clock-signal status, the source-status word and
// the meter map of the main-board hardware manager, the meter-data switch,
// this probe's input-matrix preset, and the choice of the video path's SDI
// input from the presets and the clock reference (written to the logic's
// video input select).

#include "CardBoard.h"

#include "cardservice/FpgaLoudness.h"
#include "cardservice/FpgaMeters.h"
#include "cardservice/FpgaSdi.h"
#include "cardservice/HwmJsonMessageParser.h"
#include "cardservice/JsonParser.h"
#include "cardservice/Meters.h"
#include "cardservice/Preset.h"
#include "cardservice/ProbeMatrixConfSet.h"
#include "cardservice/SdiSetStatus.h"
#include "cardservice/SysAudioClockRef.h"
#include "JsonParseSysStatus.h"
#include "testsupport/CaptureStd.h"
#include "testsupport/LogCapture.h"

#include <optional>

using namespace cardd;

namespace {

// Type, connector and cage vary because the choice of the video input depends on them; pair, input
// number and slot are fixed. The texts go in unescaped, so they must not contain quotes.
std::string Source(const char* type, const char* connector, int cage)
{
    return std::string(R"({"Type":")") + type + R"(","ConnectorType":")" + connector + R"(","Pair":1,"InputNo":1,"Cage":)" +
           std::to_string(cage) + R"(,"Slot":1})";
}

// A source that is not SDI gives index -1, so it takes no part in the choice of the video input.
// Tests use it where a preset needs a clock source that must not matter.
const std::string kAes = Source("AES", "XLR", 0);

// A preset document with the given clock source and, when not empty, video
// source.
std::string Preset(const std::string& clock, const std::string& video = "", int count = 4, bool repub = false)
{
    // The clock and video arguments are whole JSON objects as Source returns them. "Count" is
    // written in every case, so a test that needs a document without it has to cut it out again.
    return std::string(R"({"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,)"
                       R"("Type":"Stereo","Name":"Main"}],"MeterSet":{)"
                       R"("1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},)"
                       R"("2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},)"
                       R"("SystemClockSource":)") +
           clock + (video.empty() ? "" : R"(,"VideoSource":)" + video) + R"(,"Count":)" + std::to_string(count) +
           (repub ? R"(,"Repub":true)" : "") + "}";
}

class JsonParserTest : public cCardBoard
{
protected:
    // MakeProgramObjects runs on the prepared card; the tests then reach the model objects through
    // their Existing() calls instead of creating them.
    void SetUp() override
    {
        cCardBoard::SetUp();
        mpParser = MakeProgramObjects();
        ASSERT_NE(mpParser, nullptr);
    }
    // Dispatches and returns what the program printed, whatever came
    // before it: the capture starts the log's rate (LogRate.h) afresh.
    std::string Send(const char* topic, const std::optional<std::string>& data)
    {
        // An empty optional is passed on as a null document. The result must be 0 for bad
        // documents and unknown topics as well, since a parse failure must not end the message
        // loop.
        return testsupport::StdoutOf(
            [&] { EXPECT_EQ(mpParser->ParseMessage(topic, data ? data->c_str() : nullptr), 0) << topic; });
    }
    // Reads the register of the simulated logic, not the index the program remembers, so it proves
    // that the write arrived.
    uint32_t VideoSelect() { return Logic().videoSelect; }

    cJsonParser* mpParser = nullptr;
};

// --- the main board's documents ---------------------------------------------

struct ClockSignalCase {
    const char* json;
    // State forced on both classes before the message is sent. A row with equal before and after
    // values expects the document to leave the state alone.
    bool before;
    bool after;
};

// Rows that must change nothing start from the state a wrong reading would alter. Text "1" starts
// from false, because converting it would give true; 4294967296 starts from true, because cutting
// it to 32 bits would give 0 and make the signal invalid. A proper status other than 1, here 2,
// does clear the signal.
TEST_F(JsonParserTest, ClockSignalStatusOneMakesBothSignalsValid)
{
    const ClockSignalCase cases[] = {
        {R"({"ClockSignalStatus":1})", false, true},
        {R"({"ClockSignalStatus":2})", true, false},
        {R"({"IsVideoEnabled":1})", true, true},          // without it: kept
        {R"({"IsVideoEnabled":1})", false, false},
        {R"({"ClockSignalStatus":-1})", true, true},      // not unsigned
        {R"({"ClockSignalStatus":"1"})", false, false},   // text
        {R"({"ClockSignalStatus":4294967296})", true, true}, // beyond 32 bits
        {"[1]", true, true},
        {"not json", false, false},
    };
    for (const char* topic : {"HwmStreamingStatus", "HwmProbeSDIStatus-0"}) {
        for (const ClockSignalCase& c : cases) {
            SCOPED_TRACE(std::string(topic) + " " + c.json);
            cFpgaMeters::SetSignalValid(c.before);
            cFpgaLoudness::SetSignalValid(c.before);
            Send(topic, std::string(c.json));
            EXPECT_EQ(cFpgaMeters::IsSignalValid(), c.after);
            EXPECT_EQ(cFpgaLoudness::IsSignalValid(), c.after);
        }
    }
}

// The number at the end of this topic is not compared with the probe's own, unlike that of the
// input matrix: probe 1 acts on status 7. The whole output is compared, so an extra or missing
// line fails the test.
TEST_F(JsonParserTest, EveryProbeSdiStatusTopicIsReadAndPrinted)
{
    const std::string out = Send("HwmProbeSDIStatus-7", std::string(R"({"ClockSignalStatus":1})"));
    EXPECT_EQ(out, "HwmProbeSDIStatus-7::{\"ClockSignalStatus\":1}\nSys IsLocked 1 -> 1\n");
    EXPECT_TRUE(cFpgaMeters::IsSignalValid());
}

// The value 8 is stored first so that each refused document can be seen to leave it in place, the
// empty document included. The last message uses the largest 32-bit value, which would be lost if
// the status were read as a signed number.
TEST_F(JsonParserTest, SourceStatusWordIsStoredWhenItIsAnUnsignedStatus)
{
    Send("GlblSrcStatus", std::string(R"({"Status":8})"));
    EXPECT_EQ(cFpgaSdi::GetSourceStatus(), 8u);
    for (const char* bad : {R"({"Status":-8})", R"({"Status":"12"})", R"({"Other":1})", "[8]", ""}) {
        Send("GlblSrcStatus", std::string(bad));
        EXPECT_EQ(cFpgaSdi::GetSourceStatus(), 8u) << bad;
    }
    Send("GlblSrcStatus", std::string(R"({"Status":4294967295})"));
    EXPECT_EQ(cFpgaSdi::GetSourceStatus(), 0xFFFFFFFFu);
}

// Two limits apply to one array: up to 16 entries are counted and printed, but 8 go into the map.
// With 60 to 79 sent, the last one printed is 60 + 15 = 75, while the map ends with 67 at entry 7
// and holds -1 from entry 8 on.
TEST_F(JsonParserTest, MeterMapIsPrintedAndTakesItsFirstEightIntegers)
{
    const std::string out = Send("DispMtrs2FpgaMtrs-1", std::string("[3,5]"));
    EXPECT_EQ(out, "DispMtrs2FpgaMtrs-1::[3,5]\nno_meters 2\nMtrNo  #3\nMtrNo  #5\n");
    EXPECT_EQ(cFpgaMeters::MapEntry(0), 3);
    EXPECT_EQ(cFpgaMeters::MapEntry(1), 5);
    EXPECT_EQ(cFpgaMeters::MapEntry(2), -1);

    std::string twenty = "[";
    for (int i = 0; i < 20; ++i)
        twenty += std::to_string(60 + i) + (i < 19 ? "," : "]");
    const std::string lines = Send("DispMtrs2FpgaMtrs-1", twenty);
    EXPECT_NE(lines.find("no_meters 16\n"), std::string::npos);
    EXPECT_NE(lines.find("MtrNo  #75\n"), std::string::npos);
    EXPECT_EQ(lines.find("MtrNo  #76\n"), std::string::npos) << "at most 16 are taken";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(cFpgaMeters::MapEntry(i), i < 8 ? 60 + i : -1) << i;
}

// One bad element discards the whole array: [3,"5"] yields no meters, not one. 3000000000 is an
// integer but lies above the int32_t maximum of 2147483647. The map is filled with [1,2] before
// each bad document so that the clearing is visible every time.
TEST_F(JsonParserTest, AMeterMapThatIsNotAnArrayOfIntegersClearsTheMap)
{
    for (const char* bad : {R"([3,"5"])", R"({"0":3})", "[3, 3000000000]", "[3, 1.5]", "nonsense"}) {
        Send("DispMtrs2FpgaMtrs-1", std::string("[1,2]"));
        ASSERT_EQ(cFpgaMeters::MapEntry(0), 1);
        const std::string out = Send("DispMtrs2FpgaMtrs-1", std::string(bad));
        EXPECT_NE(out.find("no_meters 0\n"), std::string::npos) << bad;
        EXPECT_EQ(cFpgaMeters::MapEntry(0), -1) << bad;
    }
    int32_t meters[16] = {};
    // Starts at a value no parse would give, so the check for 8 shows that the parser sets the
    // count itself.
    int count = -5;
    EXPECT_TRUE(cHwmJsonMessageParser::GetInstance()->ParseDispMtrs2FpgaMtrs("[1,2,3,4,5,6,7,8]", meters, count));
    EXPECT_EQ(count, 8);
    // A false result does not mean that the array was refused: seven entries return false and the
    // count is still 7. A caller has to go by the count.
    EXPECT_FALSE(cHwmJsonMessageParser::GetInstance()->ParseDispMtrs2FpgaMtrs("[1,2,3,4,5,6,7]", meters, count))
        << "true only for more than seven";
    EXPECT_EQ(count, 7);
}

// --- the application servers ----------------------------------------------------

TEST_F(JsonParserTest, MeterDataIsSwitchedByTheCardsApplicationServer)
{
    cMeters* meters = cMeters::Existing();
    ASSERT_NE(meters, nullptr);
    EXPECT_FALSE(meters->IsEnabled());
    Send("MXProbeOptInputDataCmd", std::string(R"({"Enable":true})"));
    EXPECT_TRUE(meters->IsEnabled());
    Send("MXProbeOptInputDataCmd", std::nullopt);
    EXPECT_TRUE(meters->IsEnabled()) << "a message without a document changes nothing";
    Send("MXProbeOptInputDataCmd", std::string(R"({"Enable":false})"));
    EXPECT_FALSE(meters->IsEnabled());
}

// The probe number must match as a whole: topic 12 begins with the digit of probe 1 and is still
// another probe's. The map entry 4 serves as the marker, since an applied matrix clears the map to
// -1.
TEST_F(JsonParserTest, OnlyThisProbesInputMatrixIsApplied)
{
    Send("DispMtrs2FpgaMtrs-1", std::string("[4]"));
    Send("AppProbeIOMatrixStream-2", Preset(kAes));
    EXPECT_EQ(cFpgaMeters::MapEntry(0), 4) << "another probe's matrix";
    Send("AppProbeIOMatrixStream-12", Preset(kAes));
    EXPECT_EQ(cFpgaMeters::MapEntry(0), 4);
    const std::string out = Send("AppProbeIOMatrixStream-1", Preset(kAes, "", 6, true));
    EXPECT_EQ(cFpgaMeters::MapEntry(0), -1) << "every display meter shows -9900 until the next map";
    EXPECT_EQ(cProbeMatrixConfSet::Existing()->PresetCount(), 6u);
    EXPECT_EQ(out.find("Got ProbeIO Matrix for stream 0\n"), 0u) << out;
    EXPECT_NE(out.find("P#0 cnt 6 <<<<\n"), std::string::npos);
    EXPECT_NE(out.find("Preset republished!\nP#0 cnt 6 >>>>\n"), std::string::npos);

    // With the probe number changed to 2, the topic that was ignored above is now applied. The
    // number is shared state, which the registry reset puts back to 1.
    cJsonParser::SetProbeId(2);
    Send("DispMtrs2FpgaMtrs-1", std::string("[4]"));
    Send("AppProbeIOMatrixStream-2", Preset(kAes));
    EXPECT_EQ(cFpgaMeters::MapEntry(0), -1);
}

// The document breaks off after its first key. The handler carries on after the failed parse,
// clears the map, and writes the choice left without any source, 0, to the logic once.
TEST_F(JsonParserTest, AnInputMatrixThatFailsToParseStillClearsTheMapAndChoosesTheVideoSource)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Send("DispMtrs2FpgaMtrs-1", std::string("[4]"));
    const uint64_t mark = Mark();
    const std::string out = Send("AppProbeIOMatrixStream-1", std::string("{\"Clusters\":"));
    EXPECT_EQ(cFpgaMeters::MapEntry(0), -1);
    EXPECT_NE(out.find("Setting VidSrc to 0x0\n"), std::string::npos) << out;
    EXPECT_EQ(WritesTo(mark, kSdi + 4), std::vector<uint32_t>{0});
    EXPECT_EQ(log.Count("Preset parsing failed so preset is reset to initial state"), 1u);
    EXPECT_EQ(cProbeMatrixConfSet::Existing()->GetCount(), -1);
}

// The clock reference logs a failure for unreadable text and for a null document alike, hence two
// entries. The meter-data switch, in contrast, accepts a null document and simply stays as it was.
TEST_F(JsonParserTest, FailedPresetAndClockDocumentsAreLogged)
{
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Send("AppPresetConfiguration", std::string("[]"));
    Send("AppSysAudioClockRef", std::string("nonsense"));
    Send("AppSysAudioClockRef", std::nullopt);
    EXPECT_EQ(log.Count("Preset parsing failed so preset is reset to initial state"), 1u);
    EXPECT_EQ(log.Count("Sys Audio Clock parsing failed."), 2u);
}

// A clock reference that names no input of the unit (none of its keys, a
// type none of the clock's, a cage outside the unit's) is refused before it
// is acted on: the reference and the video input stay as they were,
// nothing is printed, and the refusal is logged.
TEST_F(JsonParserTest, AClockReferenceThatNamesNoInputIsRefusedAndChangesNothing)
{
    // SFP in cage 3 selects input 1. Starting from a value other than 0 makes it visible if a
    // refused reference were to reset the choice.
    Send("AppSysAudioClockRef", Source("SDI", "SFP", 3));
    ASSERT_EQ(VideoSelect(), 1u);
    for (const char* json : {"{}", R"({"Type":2,"Cage":"3","Count":1})", R"({"Type":"zz","Cage":-9})",
                             R"({"Type":"SDI","ConnectorType":"BNC","Cage":7})"}) {
        SCOPED_TRACE(json);
        // A new capture for each document keeps the expected count at one refusal per round.
        testsupport::cLogCapture log;
        ASSERT_TRUE(log.Ok()) << log.Error();
        const uint64_t mark = Mark();
        EXPECT_EQ(Send("AppSysAudioClockRef", std::string(json)), "");
        EXPECT_EQ(WritesTo(mark, kSdi + 4), std::vector<uint32_t>{}) << "the video input was not chosen again";
        EXPECT_EQ(VideoSelect(), 1u);
        EXPECT_EQ(cSysAudioClockRef::Existing()->GetSysClockType(), SCT_SDI);
        EXPECT_EQ(cSysAudioClockRef::Existing()->GetSysClockCage(), 3);
        EXPECT_EQ(log.Count("Sys Audio Clock refused: "), 1u) << ::testing::PrintToString(log.Messages());
    }
}

// "Count" is optional: a complete preset or input matrix without one is
// taken and the count in force stays; what the preset parse refuses resets
// the model, as the parse says, and is logged.
TEST_F(JsonParserTest, APresetWithoutACountIsTakenAndTheCountInForceStays)
{
    // The two models get different counts, 5 and 6, to show that each keeps its own when the next
    // document has none.
    Send("AppPresetConfiguration", Preset(kAes, "", 5));
    Send("AppProbeIOMatrixStream-1", Preset(kAes, "", 6));
    // The count is given as 0 so that the text to cut is known: ,"Count":0 is exactly 10
    // characters long, and what remains is valid JSON.
    std::string uncounted = Preset(Source("SDI", "SFP", 3), "", 0);
    uncounted.erase(uncounted.find(R"(,"Count":0)"), 10);
    testsupport::cLogCapture log;
    ASSERT_TRUE(log.Ok()) << log.Error();
    Send("AppPresetConfiguration", uncounted);
    EXPECT_EQ(cPreset::Existing()->Parser().GetCount(), 5);
    EXPECT_EQ(cPreset::Existing()->Parser().GetSysClockType(), SCT_SDI) << "the new preset is in force";
    EXPECT_EQ(VideoSelect(), 1u) << "and chooses the video input";
    Send("AppProbeIOMatrixStream-1", uncounted);
    EXPECT_EQ(cProbeMatrixConfSet::Existing()->GetCount(), 6);
    EXPECT_EQ(cProbeMatrixConfSet::Existing()->GetSysClockCage(), 3);
    EXPECT_EQ(log.Count("Preset parsing failed"), 0u);

    // The kinds of "Clusters" and "MeterSet" are swapped here, so the preset is refused. Its count
    // of 7 is taken all the same, while the clock source goes back to SCT_NONE.
    Send("AppPresetConfiguration", std::string(R"({"Count":7,"Clusters":{},"MeterSet":[]})"));
    EXPECT_EQ(log.Count("Preset parsing failed so preset is reset to initial state"), 1u);
    EXPECT_EQ(cPreset::Existing()->Parser().GetSysClockType(), SCT_NONE) << "the model is reset";
    EXPECT_EQ(cPreset::Existing()->Parser().GetCount(), 7);
}

// The video input is written with every document that chooses it; its
// trace only where the choice changes, and then at the rate gate's pace: a
// peer that makes it change with every document gets one trace an interval.
TEST_F(JsonParserTest, TheVideoSourcesTraceIsWhereTheChoiceChangesAtTheGatesPace)
{
    // The two references select different inputs, BNC cage 3 giving 2 and SFP cage 2 giving 1, so
    // alternating them changes the choice with every message.
    const std::string bnc3 = Source("SDI", "BNC", 3), sfp2 = Source("SDI", "SFP", 2);
    EXPECT_NE(Send("AppSysAudioClockRef", bnc3).find("Setting VidSrc to 0x2\n"), std::string::npos);
    uint64_t mark = Mark();
    EXPECT_EQ(Send("AppSysAudioClockRef", bnc3), "") << "the same choice again";
    EXPECT_EQ(WritesTo(mark, kSdi + 4), std::vector<uint32_t>{2});
    mark = Mark();
    // The loop sits inside one capture because each capture restarts the rate gate; calling Send
    // 20 times would allow a trace for every message. Even rounds select 1 and odd rounds 2, so
    // round 19 leaves the register at 2, although the single trace shows the first change, to 1.
    const std::string flood = testsupport::StdoutOf([&] {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(mpParser->ParseMessage("AppSysAudioClockRef", (i % 2 ? bnc3 : sfp2).c_str()), 0);
    });
    EXPECT_EQ(WritesTo(mark, kSdi + 4).size(), 20u);
    EXPECT_EQ(VideoSelect(), 2u);
    EXPECT_NE(flood.find("Setting VidSrc to 0x1\n"), std::string::npos) << flood;
    // Searches again from one character past the first hit, so finding nothing means that the
    // trace was printed once.
    EXPECT_EQ(flood.find("Setting VidSrc", flood.find("Setting VidSrc") + 1), std::string::npos)
        << "one trace in the interval:\n" << flood;
}

// Ignored topics go through Send as well, which checks for the result 0: a topic nobody handles is
// no error. A null topic alone is expected to return -1 here.
TEST_F(JsonParserTest, SystemStatusOkayOpensThePhaseGateAndOtherTopicsAreIgnored)
{
    Send("HbSysStatusEvent", std::string(R"({"SystemStatus":"Okay"})"));
    EXPECT_TRUE(cJsonParseSysStatus::GetSysStatus());
    for (const char* topic : {"AppVolume", "HwmStatusOrRequest", "HwmSignalStatus", "AppProbeSetLuConf-1", "Unknown"})
        EXPECT_EQ(Send(topic, std::string("{}")), "") << topic;
    EXPECT_EQ(mpParser->ParseMessage(nullptr, "{}"), -1) << "a null topic ends the loop";
}

// --- what one test leaves for the next ----------------------------------------

// The values the card's classes share live in the singleton registry: the
// fixture's one ResetAll between two tests brings back what the program
// starts with (probe 1, the -p default; no valid signal; no source locked;
// no display meter mapped; no video input chosen; the unit not yet up).
TEST_F(JsonParserTest, TheRegistryResetLeavesTheNextTestTheProgramsStartValues)
{
    // The default record takes its count while the signal is still invalid, so this call has to
    // come before the streaming status below makes the signal valid.
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    ASSERT_NE(meters, nullptr);
    (void)meters->GetMeterData(0, 0, 7); // no valid signal: the count goes into the default record
    Send("HwmStreamingStatus", std::string(R"({"ClockSignalStatus":1})"));
    Send("GlblSrcStatus", std::string(R"({"Status":8})"));
    Send("DispMtrs2FpgaMtrs-1", std::string("[4,5]"));
    Send("HbSysStatusEvent", std::string(R"({"SystemStatus":"Okay"})"));
    cJsonParser::SetProbeId(3);
    cSdiSetStatus::SetVideoSourceIndex(2);
    // Confirms that the shared values really left their start values; without this the checks
    // after the reset could pass on a program that never changed them.
    ASSERT_TRUE(cFpgaMeters::IsSignalValid() && cFpgaLoudness::IsSignalValid());
    ASSERT_EQ(cFpgaSdi::GetSourceStatus(), 8u);
    ASSERT_EQ(cFpgaMeters::MapEntry(1), 5);
    ASSERT_TRUE(cJsonParseSysStatus::GetSysStatus());

    SingletonRegistry::ResetAll();

    EXPECT_FALSE(cFpgaMeters::IsSignalValid());
    EXPECT_FALSE(cFpgaLoudness::IsSignalValid());
    EXPECT_EQ(cFpgaSdi::GetSourceStatus(), 0u);
    for (int i = 0; i < kDisplayMeters; ++i)
        EXPECT_EQ(cFpgaMeters::MapEntry(i), -1) << i;
    EXPECT_EQ(cJsonParser::GetProbeId(), 1);
    EXPECT_EQ(cSdiSetStatus::GetVideoSourceIndex(), 0);
    EXPECT_FALSE(cJsonParseSysStatus::GetSysStatus());
    // The pointer fetched before the reset must not be used any more, so the instance is asked for
    // again.
    meters = cFpgaMeters::GetInstance();
    ASSERT_NE(meters, nullptr);
    // An index of kRecords lies past the last record and gives the default one, which carried the
    // count 7 before the reset.
    const MeterData_s& record = meters->GetMeterData(0, cFpgaMeters::kRecords, 0);
    EXPECT_EQ(record.PresetCount, 0u);
    for (int i = 0; i < kDisplayMeters; ++i)
        EXPECT_TRUE(record.Peak[i] == -9900 && record.Ave[i] == -9900) << i;

    // The dispatcher made afresh takes probe 1's input matrix again.
    mpParser = MakeProgramObjects();
    // mpParser was made before the reset too; Send goes through it, so it has to be replaced
    // before the next message.
    ASSERT_NE(mpParser, nullptr);
    Send("DispMtrs2FpgaMtrs-1", std::string("[4]"));
    Send("AppProbeIOMatrixStream-1", Preset(kAes));
    EXPECT_EQ(cFpgaMeters::MapEntry(0), -1);
}

// --- the video path's SDI input ----------------------------------------------------

struct VideoCase {
    const char* name;
    // An empty optional in these three fields means that the message is not sent, which differs
    // from sending a document whose sources are not SDI.
    std::optional<std::string> matrix;   // "AppProbeIOMatrixStream-1"
    std::optional<std::string> clockRef; // "AppSysAudioClockRef"
    std::optional<std::string> preset;   // "AppPresetConfiguration"
    int index;
    // Part of the trace that shows how the choice was reached. An index of -1, meaning no usable
    // source, is printed as 0xffffffff. In the last pair the unit preset's video index stands
    // before its clock index.
    const char* line;
};

// Builds on the JsonParserTest fixture, so every row starts from the program's start values and
// cannot inherit a choice from the row before.
class VideoSourceTest : public JsonParserTest, public ::testing::WithParamInterface<VideoCase>
{
};

// The matrix is sent last and the mark is set just before it, so the single expected write belongs
// to the final choice. The output is collected from all the messages, because a choice already
// made by the preset is not traced again when the matrix leaves it unchanged.
TEST_P(VideoSourceTest, ChoosesTheInputAndWritesItToTheLogic)
{
    const VideoCase& c = GetParam();
    // The trace of the sequence: each choice is traced where it changes.
    std::string out;
    if (c.clockRef)
        out += Send("AppSysAudioClockRef", c.clockRef);
    if (c.preset)
        out += Send("AppPresetConfiguration", c.preset);
    const uint64_t mark = Mark();
    // Without a matrix the choice is started directly, so that one write follows the mark in these
    // rows too.
    out += c.matrix ? Send("AppProbeIOMatrixStream-1", c.matrix)
                    : testsupport::StdoutOf([&] { mpParser->SetVideoSource(); });
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(VideoSelect(), uint32_t(c.index));
    EXPECT_EQ(WritesTo(mark, kSdi + 4), std::vector<uint32_t>{uint32_t(c.index)});
    EXPECT_EQ(cSdiSetStatus::GetVideoSourceIndex(), c.index);
    // A decimal conversion is enough after 0x because the expected indexes are 0, 1 or 2.
    const std::string readBack = "SetSDIVidInputSource::ReadReg sdi ctrl 0x4, 0x" + std::to_string(c.index) + "\n";
    EXPECT_NE(out.find(readBack), std::string::npos) << out;
}

// By connector and cage these sources give different indexes: SFP 3 and SFP 2 give 1, BNC 3 gives
// 2, and SFP 1 and BNC 1 give 0, which is found but selects no other input.
const std::string kSdiSfp3 = Source("SDI", "SFP", 3);
const std::string kSdiSfp2 = Source("SDI", "SFP", 2);
const std::string kSdiSfp1 = Source("SDI", "SFP", 1);
const std::string kSdiBnc3 = Source("SDI", "BNC", 3);
const std::string kSdiBnc1 = Source("SDI", "BNC", 1);

// The matrix comes first, its video source before its clock: BNC 1 as matrix video gives 0 and
// wins over the matrix clock's 2. Without an SDI source in the matrix, the clock reference and the
// unit preset are weighed together, and there 0 does not win: preset video 0 with reference 2
// gives 2, while preset video 1 with reference 2 gives 1. With no SDI source at all the result is
// 0.
INSTANTIATE_TEST_SUITE_P(
    Sources, VideoSourceTest,
    ::testing::Values(
        VideoCase{"MatrixVideoSfp3WinsOverTheUnitPreset", Preset(kAes, kSdiSfp3), kSdiBnc3, Preset(kSdiBnc3, kSdiBnc3),
                  1, "Setting VidSrc to iomx_vid_index = 0x1\n"},
        VideoCase{"MatrixClockSfp2", Preset(kSdiSfp2, Source("AES", "XLR", 0)), std::nullopt, Preset(kSdiBnc3), 1,
                  "Setting VidSrc to iomx_clockref_index = 0x1\n"},
        VideoCase{"MatrixVideoBnc1IsFoundAsZero", Preset(kSdiBnc3, kSdiBnc1), std::nullopt, std::nullopt, 0,
                  "Setting VidSrc to iomx_vid_index = 0x0\n"},
        VideoCase{"UnitPresetClockBnc3", Preset(kAes), std::nullopt, Preset(kSdiBnc3), 2,
                  "IOMX/Prst indexes (0xffffffff, 0xffffffff) , 0xffffffff, (0xffffffff,0x2)\n"},
        VideoCase{"UnitPresetVideoBnc1AloneIsZero", std::nullopt, std::nullopt, Preset(kAes, kSdiBnc1), 0,
                  "IOMX/Prst indexes (0xffffffff, 0xffffffff) , 0xffffffff, (0x0,0xffffffff)\n"},
        VideoCase{"FoundZeroDoesNotHideAnotherSourceOfTwo", std::nullopt, kSdiBnc3, Preset(kAes, kSdiSfp1), 2,
                  "Setting VidSrc to 0x2\n"},
        VideoCase{"OneBeforeTwo", std::nullopt, kSdiBnc3, Preset(kAes, kSdiSfp2), 1, "Setting VidSrc to 0x1\n"},
        VideoCase{"ClockReferenceAlone", std::nullopt, kSdiSfp3, std::nullopt, 1, "GetClockRefIndex index 1\n"},
        VideoCase{"ClockReferenceNoneIsNotAsked", std::nullopt, Source("None", "BNC", 3), std::nullopt, 0,
                  "IOMX/Prst indexes (0xffffffff, 0xffffffff) , 0xffffffff, (0xffffffff,0xffffffff)\n"},
        VideoCase{"NoSdiAnywhere", Preset(kAes), kAes, Preset(kAes), 0, "Setting VidSrc to 0x0\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(JsonParserTest, AClockReferenceOfUnknownTypeIsIgnored)
{
    cSysAudioClockRef* ref = cSysAudioClockRef::Existing();
    ASSERT_NE(ref, nullptr);
    // The fields are set directly on the model because a document with an unknown type would be
    // refused before it got here. Connector and cage alone would select 2, so a result of 0 shows
    // that the type is checked first.
    ref->SetSysClockType(SCT_UNKNOWN);
    ref->SetSysClockConnectorType(SIOCT_BNC);
    ref->SetSysClockCage(3);
    const std::string out = testsupport::StdoutOf([&] { mpParser->SetVideoSource(); });
    EXPECT_EQ(out.find("GetClockRefIndex index 2"), std::string::npos) << out;
    EXPECT_EQ(VideoSelect(), 0u);
    // Changing nothing but the type brings in index 2, which proves that the type was what held
    // the reference back.
    ref->SetSysClockType(SCT_SDI);
    testsupport::StdoutOf([&] { mpParser->SetVideoSource(); });
    EXPECT_EQ(VideoSelect(), 2u) << "the same reference of type SDI counts";
}

struct IndexCase {
    int inputType;
    int connector;
    int cage;
    int index;
};

// An index of 0 and an index of -1 differ: 0 is an SDI source on BNC or SFP whose cage selects no
// other input, such as SFP 4, while -1 is a source of another type or connector. SFP selects 1
// from cages 2 and 3, but BNC selects 2 from cage 3 and gives 0 for cage 2.
TEST(SdiIndex, VideoSourcesAndClockReferencesShareOneRule)
{
    const IndexCase cases[] = {
        {SIT_SDI, SIOCT_SFP, 2, 1}, {SIT_SDI, SIOCT_SFP, 3, 1},  {SIT_SDI, SIOCT_SFP, 1, 0},
        {SIT_SDI, SIOCT_SFP, 4, 0}, {SIT_SDI, SIOCT_BNC, 3, 2},  {SIT_SDI, SIOCT_BNC, 2, 0},
        {SIT_SDI, SIOCT_NONE, 3, -1}, {SIT_SDI, SIOCT_XLR, 3, -1}, {SIT_AES, SIOCT_SFP, 2, -1},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputType << " " << c.connector << " " << c.cage);
        int video = 0, clock = 0;
        const std::string out = testsupport::StdoutOf([&] {
            video = cJsonParser::GetVideoSourceIndex(SysInputType_e(c.inputType), SysIOConnectorType_e(c.connector),
                                                     c.cage);
            // The two functions take different type enumerations, so the row's type is translated;
            // the table uses SDI and AES alone, which makes this two-way choice enough.
            clock = cJsonParser::GetClockRefIndex(c.inputType == SIT_SDI ? SCT_SDI : SCT_AES,
                                                  SysIOConnectorType_e(c.connector), c.cage);
        });
        EXPECT_EQ(video, c.index);
        EXPECT_EQ(clock, c.index);
        EXPECT_EQ(out, "GetVideoSourceIndex index " + std::to_string(c.index) + "\nGetClockRefIndex index " +
                           std::to_string(c.index) + "\n");
    }
}

// Valid inputs are 0 to 2, so -1 and 3 lie just outside on either side and must be turned away
// before the card is touched.
TEST_F(JsonParserTest, AnIndexOfMinusOneWritesNothing)
{
    cFpgaSdi* sdi = cFpgaSdi::Existing();
    ASSERT_NE(sdi, nullptr);
    const uint64_t mark = Mark();
    EXPECT_FALSE(sdi->SetSDIVidInputSource(-1));
    EXPECT_FALSE(sdi->SetSDIVidInputSource(3));
    EXPECT_EQ(AccessesSince(mark), 0u);
    // With a valid input the write itself fails. The register keeps its 0, which the read-back
    // then prints, and the result is false as for an index out of range.
    mpSim->Image().AddFault(mCard, kSdi + 4, SimFault_Write, 1, EIO);
    std::string out = testsupport::StdoutOf([&] { EXPECT_FALSE(sdi->SetSDIVidInputSource(2)); });
    EXPECT_EQ(out, "SetSDIVidInputSource::ReadReg sdi ctrl 0x4, 0x0\n") << "the read-back is printed all the same";
}

} // namespace
