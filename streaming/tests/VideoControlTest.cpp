// Cardcast's SDI video control against fakes of the card's hardware (the
// command runner, the reset lines, the logic's registers): the golden
// media-controller argument vectors per SDI format and scan, and the
// control's reactions to the hardware manager's reports as tables of
// journals.
//
// Status words follow the card's SDI status-word layout: bit 9 lock, bit 8
// progressive, bits 4..7 the picture format, bits 0..3 the frame rate.

#include "FileLog.h"
#include "SdiVideoSetup.h"
#include "VideoState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace cardcast;

namespace {

// The tests give status words and JSON reports to the video control and compare a fake's journal
// of commands, register writes and line levels with the exact expected list, so order counts as
// much as content. SdiVideoSetupFor is checked alone first, as a mapping from format, scan and
// output size to commands. The fixture's tests then run cVideoState, mainly through its two report
// handlers, and look at the journal, the stored values and the request to be served next. State
// and journal carry over from report to report within a test, so the journal is cleared where only
// new calls matter.
constexpr uint32_t kLock = 1u << 9;
constexpr uint32_t kProgressive = 1u << 8;
// Builds a locked status word. Word(0, false) is 0x200 | 0x0 | 0x5 = 0x205, the 517 that stands in
// several reports below; Word(9, false) is 0x295, or 661. The format has to fit in four bits,
// since 16 would already set the progressive bit.
uint32_t Word(int format, bool progressive, int rate = 5)
{
    return kLock | (progressive ? kProgressive : 0u) | uint32_t(format) << 4 | uint32_t(rate);
}

using Argv = std::vector<std::string>;
// The format is a single argument, quotes included: they are media-ctl's own way of quoting an
// entity name, not a shell's.
Argv Ctl(const std::string& format)
{
    return {"media-ctl", "-v", "-V", format};
}

TEST(SdiVideoSetupTest, GoldenArgumentVectorsPerFormatAndScan)
{
    const Argv tpg1080p = Ctl("\"80070000.tpg\":0 [fmt:UYVY8_1X16/1920x1080 field:none]");
    const Argv tpg1080i = Ctl("\"80070000.tpg\":0 [fmt:UYVY8_1X16/1920x1080 field:interlaced]");
    // Only the input block's pad changes with the scan; the scaler's pads stay at field:none.
    const Argv vpss1080 = Ctl("\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1920x1080 field:none]");
    // The two blanks after the pad number are part of the expected text, as the vectors are
    // compared byte by byte.
    const Argv out = Ctl("\"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/1280x720 field:none]");
    // Scan 1 stands for interlaced and 2 for progressive in the 1080 and 720 rows, while the PAL
    // row expects an interlaced input even with scan 2. Formats without a supported setup still
    // get their format line, but an empty list of commands.
    const struct
    {
        int format, scan;
        const char* line;
        std::vector<Argv> commands;
    } cases[] = {
        {0, 2, "VID FORMAT:1920 x 1080 (SMPTE 274)", {tpg1080p, vpss1080, out}},
        {0, 1, "VID FORMAT:1920 x 1080 (SMPTE 274)", {tpg1080i, vpss1080, out}},
        {3, 2, "VID FORMAT:1920 x 1080 (SMPTE 295)", {tpg1080p, vpss1080, out}},
        {3, 1, "VID FORMAT:1920 x 1080 (SMPTE 295)", {tpg1080i, vpss1080, out}},
        {1, 2, "VID FORMAT:1280 x 720",
         {Ctl("\"80070000.tpg\":0 [fmt:UYVY8_1X16/1280x720 field:none]"),
          Ctl("\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1280x720 field:none]"), out}},
        {1, 1, "VID FORMAT:1280 x 720",
         {Ctl("\"80070000.tpg\":0 [fmt:UYVY8_1X16/1280x720 field:interlaced]"),
          Ctl("\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1280x720 field:none]"), out}},
        {8, 1, "VID FORMAT: NTSC 720x486 ",
         {Ctl("\"80070000.tpg\":0 [fmt:UYVY8_1X16/720x486 field:interlaced]"),
          Ctl("\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/720x486 field:none]"), out}},
        {9, 2, "VID FORMAT: PAL 720x576 ",
         {Ctl("\"80070000.tpg\":0 [fmt:UYVY8_1X16/720x576 field:interlaced]"),
          Ctl("\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/720x576 field:none]"), out}},
        {2, 2, "VID FORMAT:2048 x 1080", {}},
        {5, 2, "VID FORMAT: Unknown VID Format", {}},
        {15, 1, "VID FORMAT: Unknown VID Format", {}},
    };
    for (const auto& c : cases) {
        const SdiVideoSetup s = SdiVideoSetupFor(c.format, c.scan, 1280, 720);
        EXPECT_EQ(s.formatLine, c.line) << c.format;
        EXPECT_EQ(s.commands, c.commands) << c.format << " scan " << c.scan;
    }
    // The failure text names the input format, so the 1 by 1 output given here leaves no trace in
    // it. Formats 0 and 3 share their commands, and 3 reports itself as 1080.
    EXPECT_EQ(SdiVideoSetupFor(8, 1, 1, 1).failureLine, "Failed to execute media-ctl for 525i");
    EXPECT_EQ(SdiVideoSetupFor(9, 1, 1, 1).failureLine, "Failed to execute media-ctl for 625i");
    EXPECT_EQ(SdiVideoSetupFor(3, 1, 1, 1).failureLine, "Failed to execute media-ctl for 1080");
    EXPECT_EQ(SdiVideoSetupFor(1, 1, 1, 1).failureLine, "Failed to execute media-ctl for 720");
}

TEST(SdiVideoSetupTest, AnOutputOutsideTheScalersRangeReachesNoCommand)
{
    // The sizes step just over each limit, 4097 wide and 2161 high, next to zero, negative and
    // very large values. The exact limit, 4096x2160, is accepted at the end of the test.
    for (auto [w, h] : {std::pair{0, 720}, {1280, 0}, {-1280, 720}, {4097, 720}, {1280, 2161}, {2147483647, 1}}) {
        const SdiVideoSetup s = SdiVideoSetupFor(0, 2, w, h);
        EXPECT_FALSE(s.outputInRange) << w << "x" << h;
        // Of the usual three commands the two for the input side remain; the one that would carry
        // the output size is left out.
        EXPECT_EQ(s.commands.size(), 2u) << w << "x" << h;
    }
    EXPECT_EQ(SdiVideoSetupFor(0, 2, 4096, 2160).commands.back(),
              Ctl("\"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/4096x2160 field:none]"));
}

// The card's hardware, faked: every call in one journal; registers as plain
// words; commands fail when listed.
class cFakeHardware : public cVideoHardware
{
public:
    // Joins the arguments with "|" so that the journal shows where each one ends. The call is
    // entered before its outcome is decided, so a failing command is in the journal too.
    int Run(const std::vector<std::string>& argv, std::string* output) override
    {
        std::string text;
        for (const std::string& a : argv)
            text += (text.empty() ? "" : "|") + a;
        journal.push_back("run " + text);
        // The size is taken after the push, so it is this call's own position counted from 1. Line
        // changes and register writes take up positions as well.
        const bool fails = failing.count(journal.size()) != 0 || failAll;
        if (fails && output != nullptr)
            *output = "Unable to setup formats: Invalid argument (22)";
        return fails ? 1 : 0;
    }
    // Leaves no entry in the journal, which therefore holds actions only. An address never written
    // reads as 0, because the map creates the missing value.
    bool ReadRegister(uint64_t address, uint32_t* value) override
    {
        if (readFails)
            return false;
        *value = registers[address];
        return true;
    }
    bool WriteRegister(uint64_t address, uint32_t value) override
    {
        char text[64];
        // Hexadecimal without padding: 50462976 appears as 0x3020100. The cast matches %llx
        // whatever type uint64_t is on the platform.
        snprintf(text, sizeof text, "write 0x%llx=0x%x", static_cast<unsigned long long>(address), value);
        journal.push_back(text);
        // Kept so that a later read returns it; the tests of the stream indices depend on that to
        // tell a changed value from an unchanged one.
        registers[address] = value;
        return true;
    }
    bool SetLine(VideoLine line, int level) override
    {
        // The line's numeric value picks the name, with the empty string filling place 0. A value
        // above 3 would need a further name here.
        static const char* const kNames[] = {"", "VidIoInRst", "AResetN", "AxisEnable"};
        journal.push_back(std::string("line ") + kNames[static_cast<int>(line)] + "=" + std::to_string(level));
        return true;
    }

    std::vector<std::string> journal;
    std::map<uint64_t, uint32_t> registers;
    std::set<size_t> failing; // journal positions (1-based) of failing commands
    bool failAll = false;
    bool readFails = false;
};

// The pulse that opens each expected setup, ahead of the media-ctl commands. These constants are
// spelled as the fake's journal writes them.
const std::vector<std::string> kResetIo = {"line VidIoInRst=1", "line VidIoInRst=0"};
const std::string k1080iInput = "run media-ctl|-v|-V|\"80070000.tpg\":0 [fmt:UYVY8_1X16/1920x1080 field:interlaced]";
const std::string k1080Scaler = "run media-ctl|-v|-V|\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1920x1080 field:none]";
std::string Output(const char* size)
{
    return std::string("run media-ctl|-v|-V|\"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/") + size + " field:none]";
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A streaming status with video enabled and the given extras.
std::string Streaming(const std::string& signal, int64_t word, const std::string& extra = "")
{
    // The bit rate is a quoted string while the status word is a bare number. The extras go in
    // right before the closing brace, so they must begin with a comma.
    return R"({"IsVideoEnabled":1,"VidSignalStatusStr":")" + signal + R"(","VidEncodedStatus":)" +
           std::to_string(word) + R"(,"OutStreamBitRate":"4000","OutStreamResolution":"1280x720")" + extra + "}";
}

class VideoControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        video.SetHardware(&hw);
        // These starting values differ from the 4000 and 1280x720 that Streaming reports, so the
        // first such report brings a new output.
        video.SetInitialOutput(512, 640, 480);
    }
    // Expects the report to be accepted without ending the run. The assertion returns only from
    // this helper, so after a failure the calling test goes on.
    void Status(const std::string& text, bool validSignal = true)
    {
        bool endRun = false;
        ASSERT_TRUE(video.HandleStreamingStatus(text, validSignal, &endRun)) << text;
        EXPECT_FALSE(endRun) << text;
    }
    void Probe(const std::string& text, bool validSignal = true)
    {
        bool endRun = false;
        ASSERT_TRUE(video.HandleProbeSdiStatus(text, validSignal, &endRun)) << text;
        EXPECT_FALSE(endRun) << text;
    }

    cFakeHardware hw;
    cVideoState video;
};

TEST_F(VideoControlTest, TheFirstReportWithAFormatSetsThePathUpOnceAndAsksForARestart)
{
    Status(Streaming("HD/1080i/59.94Hz", Word(0, false)));
    EXPECT_TRUE(video.VideoReady());
    EXPECT_EQ(video.Bitrate(), 4000);
    EXPECT_EQ(video.Width(), 1280);
    EXPECT_EQ(video.Height(), 720);
    EXPECT_EQ(hw.journal, Concat({kResetIo, {k1080iInput, k1080Scaler, Output("1280x720")}}));
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::PipelineRestart);
    // The same status word again runs nothing more.
    Status(Streaming("HD/1080i/59.94Hz", Word(0, false)));
    // Still the two line changes and three commands of the first report, as the journal was not
    // cleared in between.
    EXPECT_EQ(hw.journal.size(), 5u);
}

TEST_F(VideoControlTest, ReportsThatSetNothingUp)
{
    // Each row withholds or spoils one thing that a setup needs. In "1280x72O" the last character
    // is the letter O, not a zero.
    const struct
    {
        const char* why;
        std::string text;
        bool validSignal;
        bool identified;
    } cases[] = {
        {"Signal Locked names no format", Streaming("Signal Locked", Word(0, false)), true, false},
        {"Signal Unlocked", Streaming("Signal Unlocked", Word(0, false)), true, false},
        {"no valid meter signal yet", Streaming("HD/1080i/59.94Hz", Word(0, false)), false, true},
        {"status word 0", Streaming("HD/1080i/59.94Hz", 0), true, true},
        {"no status word", R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD/1080i/59.94Hz",)"
                           R"("OutStreamBitRate":"4000","OutStreamResolution":"1280x720"})",
         true, true},
        {"resolution None", R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD","VidEncodedStatus":517,)"
                            R"("OutStreamBitRate":"4000","OutStreamResolution":"None"})",
         true, true},
        {"bitrate 0 before any positive",
         R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD","VidEncodedStatus":517,)"
         R"("OutStreamBitRate":"0","OutStreamResolution":"1280x720"})",
         true, true},
        {"resolution out of range",
         R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD","VidEncodedStatus":517,)"
         R"("OutStreamBitRate":"4000","OutStreamResolution":"9000x720"})",
         true, true},
        {"resolution not two numbers",
         R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD","VidEncodedStatus":517,)"
         R"("OutStreamBitRate":"4000","OutStreamResolution":"1280x72O"})",
         true, true},
        {"video disabled", R"({"IsVideoEnabled":0,"VidSignalStatusStr":"HD","VidEncodedStatus":517,)"
                           R"("OutStreamBitRate":"4000","OutStreamResolution":"1280x720"})",
         true, false},
    };
    for (const auto& c : cases) {
        // Hardware and state are new for each row and get no initial output, so no earlier bit
        // rate or resolution can stand in for the one a row lacks.
        cFakeHardware hardware;
        cVideoState state;
        state.SetHardware(&hardware);
        bool endRun = false;
        ASSERT_TRUE(state.HandleStreamingStatus(c.text, c.validSignal, &endRun)) << c.why;
        EXPECT_TRUE(hardware.journal.empty()) << c.why << ": " << ::testing::PrintToString(hardware.journal);
        EXPECT_EQ(state.NextRequest(), cVideoState::Request::None) << c.why;
        // Identification follows the signal text alone: a named format counts even where the setup
        // is skipped, while "Signal Locked", "Signal Unlocked" and disabled video do not count.
        EXPECT_EQ(state.VideoIdentified(), c.identified) << c.why;
    }
}

TEST_F(VideoControlTest, AFormatWithoutCommandsStillAsksForTheRestart)
{
    // Format 2 has a format line but no commands, so the journal ends with the reset pulse. The
    // restart must not depend on a command having run.
    Status(Streaming("2K", Word(2, true)));
    EXPECT_EQ(hw.journal, kResetIo);
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::PipelineRestart);
}

TEST_F(VideoControlTest, ANewSdiSignalReconfiguresThePath)
{
    Status(Streaming("HD/1080i/59.94Hz", Word(0, false)));
    hw.journal.clear();
    // Serving the first restart clears it, so the request checked after the probe can come only
    // from the new signal.
    ASSERT_TRUE(video.Served(cVideoState::Request::PipelineRestart, true));
    // The probe's report has no bit rate or resolution; the 1280x720 in the expected output
    // command is what the earlier streaming report left behind.
    Probe(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"SD/PAL","VidEncodedStatus":)" +
          std::to_string(Word(9, false)) + "}");
    EXPECT_EQ(hw.journal,
              Concat({kResetIo,
                      {"run media-ctl|-v|-V|\"80070000.tpg\":0 [fmt:UYVY8_1X16/720x576 field:interlaced]",
                       "run media-ctl|-v|-V|\"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/720x576 field:none]",
                       Output("1280x720")}}));
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::PipelineRestart);
    // The same word from the probe again: nothing.
    hw.journal.clear();
    Probe(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"SD/PAL","VidEncodedStatus":)" +
          std::to_string(Word(9, false)) + "}");
    EXPECT_TRUE(hw.journal.empty());
    // "Signal Locked" clears the identified flag.
    Probe(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"Signal Locked"})");
    EXPECT_FALSE(video.VideoIdentified());
}

TEST_F(VideoControlTest, OutputChangesRaiseTheirRequestsServedInPriority)
{
    Status(Streaming("HD/1080i/59.94Hz", Word(0, false)));
    hw.journal.clear();
    // Signal and status word are as before, so the setup runs again because of the changed output
    // values.
    Status(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD/1080i/59.94Hz","VidEncodedStatus":)" +
           std::to_string(Word(0, false)) + R"(,"OutStreamBitRate":"2000","OutStreamResolution":"640x360"})");
    EXPECT_EQ(video.Bitrate(), 2000);
    EXPECT_EQ(video.Width(), 640);
    EXPECT_EQ(hw.journal, Concat({kResetIo, {k1080iInput, k1080Scaler, Output("640x360")}}));
    // Three requests are pending at once and NextRequest names the first in priority. It keeps
    // naming that one until Served reports success, and one success is enough although the first
    // report had asked for a restart too.
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::PipelineRestart);
    ASSERT_TRUE(video.Served(cVideoState::Request::PipelineRestart, true));
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::Resolution);
    ASSERT_TRUE(video.Served(cVideoState::Request::Resolution, true));
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::Bitrate);
    // A request that keeps failing gives up after its attempts.
    for (int i = 1; i < cVideoState::kMaxAttempts; ++i)
        ASSERT_TRUE(video.Served(cVideoState::Request::Bitrate, false)) << i;
    // The loop used up kMaxAttempts - 1 failures, each still answered with true; this one reaches
    // the limit and is the first to return false.
    EXPECT_FALSE(video.Served(cVideoState::Request::Bitrate, false));
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::Bitrate) << "still pending: the stream ends instead";
    // While a reconfiguration runs, changes wait for a later report.
    video.SetInProgress(true);
    // Outside a reconfiguration both values would be taken over. Here the report is still accepted
    // as handled, but the old 2000 and 640 stay.
    Status(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD","VidEncodedStatus":517,)"
           R"("OutStreamBitRate":"3000","OutStreamResolution":"800x600"})");
    EXPECT_EQ(video.Bitrate(), 2000);
    EXPECT_EQ(video.Width(), 640);
}

// The changes of bitrate, resolution and signal go to the program's file
// log as INFO lines with the texts the console has.
TEST_F(VideoControlTest, BitrateResolutionAndSignalChangesAreInTheFileLog)
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/video-log-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    cFileLog log(folder, "Cardcast.log");
    video.SetLog(&log);
    Status(Streaming("HD/1080i/59.94Hz", Word(0, false)));
    ASSERT_TRUE(video.Served(cVideoState::Request::PipelineRestart, true));
    Status(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD/1080i/59.94Hz","VidEncodedStatus":)" +
           std::to_string(Word(0, false)) + R"(,"OutStreamBitRate":"2000","OutStreamResolution":"640x360"})");
    Probe(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"SD/PAL\u001b[2J","VidEncodedStatus":)" +
          std::to_string(Word(9, false)) + "}");
    std::ifstream file(std::string(folder) + "/Cardcast.log");
    std::vector<std::string> lines;
    // The search finds the bracket that ends the time, and two characters further starts the
    // level, so each line begins with "[INFO]".
    for (std::string line; std::getline(file, line);)
        lines.push_back(line.substr(line.find("] [") + 2)); // without the time
    const std::vector<std::string> expected = {
        "[INFO] [VideoState.cpp] Video Bitrate change detected from [4000] to [4000]",
        "[INFO] [VideoState.cpp] Video Resolution change detected from [640 x 480] to [1280 x 720]",
        "[INFO] [VideoState.cpp] Video Bitrate change detected from [4000] to [2000]",
        "[INFO] [VideoState.cpp] Video Resolution change detected from [1280 x 720] to [640 x 360]",
        // The signal text comes from outside: shown, never raw.
        "[INFO] [VideoState.cpp] Video Signal change detected to [SD/PAL\\x1B[2J]",
    };
    ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        // "[LEVEL] [file:line] text" with the line number left out.
        const std::string& l = lines[i];
        // With the time gone, the first colon is the one after the file name. Cutting from there
        // to the next bracket turns "[VideoState.cpp:12]" into "[VideoState.cpp]", so the test
        // survives lines moving in the source.
        const size_t colon = l.find(':');
        const size_t close = l.find(']', colon);
        ASSERT_TRUE(colon != std::string::npos && close != std::string::npos) << l;
        EXPECT_EQ(l.substr(0, colon) + l.substr(close), expected[i]);
    }
    // rmdir removes only an empty folder, so the log's lock file has to go as well.
    for (const std::string& name : {std::string("/Cardcast.log"), std::string("/.Cardcast.log.lock")})
        std::remove((folder + name).c_str());
    rmdir(folder);
}

TEST_F(VideoControlTest, AFailingCommandStopsTheSequence)
{
    hw.failing = {4}; // the scaler's input, after the two line writes and the input block
    Status(Streaming("HD/1080i/59.94Hz", Word(0, false)));
    // The scaler's input command is listed because it was tried; the output command after it never
    // ran.
    EXPECT_EQ(hw.journal, Concat({kResetIo, {k1080iInput, k1080Scaler}}));
    EXPECT_EQ(video.NextRequest(), cVideoState::Request::PipelineRestart) << "the restart follows anyway";
    // The journal has grown past position 4, so that entry no longer matches anything and failAll
    // is needed to make the next setup fail.
    hw.failAll = true;
    EXPECT_FALSE(video.ApplySdiFormat(Word(0, true)));
}

TEST_F(VideoControlTest, StreamIndicesAreWrittenWhenTheyChangeAndNeverFromNone)
{
    // Video is disabled in these reports, which shows that the indices are handled without it.
    // Each argument brings its own leading comma, or is empty to leave the member out.
    const auto indices = [](const std::string& a, const std::string& b) {
        return R"({"IsVideoEnabled":0,"ClockSignalStatus":1)" + a + b + "}";
    };
    // The steps share one state, so each depends on what the last one wrote. 50462976 is
    // 0x03020100 and is not written twice. 4294967295 still fits 32 bits, while 4294967296 and the
    // quoted "7" are ignored, as is -1. The closing 0 is written only because the register holds
    // 0xffffffff by then.
    const struct
    {
        std::string text;
        std::vector<std::string> writes;
    } steps[] = {
        {indices("", ""), {}},
        {indices(R"(,"StreamIndices3210":-1)", R"(,"StreamIndices7654":-1)"), {}},
        {indices(R"(,"StreamIndices3210":50462976)", ""), {"write 0x80030010=0x3020100"}},
        {indices(R"(,"StreamIndices3210":50462976)", ""), {}},
        {indices(R"(,"StreamIndices3210":50462976)", R"(,"StreamIndices7654":4294967295)"),
         {"write 0x80030014=0xffffffff"}},
        {indices(R"(,"StreamIndices3210":"7")", R"(,"StreamIndices7654":4294967296)"), {}},
        {indices(R"(,"StreamIndices3210":117835012)", R"(,"StreamIndices7654":0)"),
         {"write 0x80030010=0x7060504", "write 0x80030014=0x0"}},
    };
    for (const auto& s : steps) {
        hw.journal.clear();
        Status(s.text);
        EXPECT_EQ(hw.journal, s.writes) << s.text;
    }
    // Not before the meter data reported a valid signal.
    hw.journal.clear();
    // The value 1 differs from what the register holds, so with a valid signal it would have been
    // written.
    Status(indices(R"(,"StreamIndices3210":1)", ""), false);
    EXPECT_TRUE(hw.journal.empty());
}

TEST_F(VideoControlTest, AFailedRegisterReadIsTriedAgainWithTheNextReport)
{
    const std::string text = R"({"IsVideoEnabled":0,"StreamIndices3210":9})";
    hw.readFails = true;
    // The failed read is not treated as an error of the report: the handler still returns true,
    // and nothing is written without knowing the present value.
    Status(text);
    EXPECT_TRUE(hw.journal.empty());
    hw.readFails = false;
    // The identical text must work now, so the failed attempt may not have been remembered as
    // done.
    Status(text);
    EXPECT_EQ(hw.journal, std::vector<std::string>{"write 0x80030010=0x9"});
}

TEST_F(VideoControlTest, ResetPulsesAndTheStreamWord)
{
    video.ResetVideoGpios();
    // The two resets have opposite pulses, VidIoInRst going to 1 and back to 0, AResetN to 0 and
    // back to 1. AxisEnable is raised last, after both are over.
    EXPECT_EQ(hw.journal, (std::vector<std::string>{"line VidIoInRst=1", "line VidIoInRst=0", "line AResetN=0",
                                                    "line AResetN=1", "line AxisEnable=1"}));
    hw.journal.clear();
    video.WriteStreamWord();
    // The write is expected without any report having been handled before it.
    EXPECT_EQ(hw.journal, std::vector<std::string>{"write 0x80020020=0x4"});
}

} // namespace
