// Cardcast end to end: its video stream follows the SDI format of the card
// and its changes (see CardcastProcessFixture.h for the run the test starts
// from). A test program of its own: on two busy cores the video run alone
// takes over a minute, beside the audio and data runs it left too little of
// one time budget.

#include "CardcastProcessFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace cardcastprocess;

namespace {

using CardcastVideoProcessTest = CardcastProcessTest;

// A status word of the card's SDI input: bit 9 lock, bit 8 progressive,
// bits 4..7 the picture format, bits 0..3 the frame rate (5: 25 Hz).
uint32_t SdiWord(int format, bool progressive)
{
    return (1u << 9) | (progressive ? 1u << 8 : 0u) | uint32_t(format) << 4 | 5u;
}

std::string VideoStatus(uint32_t word, const char* resolution, const char* bitrate = "800")
{
    return R"({"IsVideoEnabled":1,"ClockSignalStatus":1,"SignalStatusStr":"48 kHz","VidHdrStatus":0,)"
           R"("VidSignalStatusStr":"HD","VidEncodedStatus":)" + std::to_string(word) +
           R"(,"OutStreamBitRate":")" + bitrate + R"(","OutStreamResolution":")" + resolution +
           R"(","StreamIndices3210":50462976,"StreamIndices7654":117835012})";
}

// The file log's text.
std::string FileLog(const cTestRunRoot& root)
{
    std::ifstream file(root.Under("/run/shm/logger/Cardcast.log"));
    std::stringstream log;
    log << file.rdbuf();
    return log.str();
}

TEST_F(CardcastVideoProcessTest, VideoFollowsTheSdiFormatOfTheCardAndItsChanges)
{
    // The main board's manager reports what the card's SDI input carries
    // (1080i), as it relays the card's SDI status.
    const uint32_t word1080i = SdiWord(0, false);
    ASSERT_TRUE(mBoard.Input({"sdi-status", "0", std::to_string(word1080i)}));
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word1080i, "640x360")}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    StartCardcast();
    auto video = WaitPeer("_0_vstream");
    ASSERT_NE(video, nullptr) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return video->VideoFrames().frames > 30; }, kTimeout))
        << mProgram.Describe() << ::testing::PrintToString(video->Errors());
    EXPECT_EQ(video->VideoFrames().width, 640);
    EXPECT_EQ(video->VideoFrames().height, 360);

    // The media-controller set-up of 1080i with the 640x360 output, once,
    // and the stream indices in the logic.
    auto commands = [&] {
        std::vector<std::string> texts;
        for (const SimCommand_t& c : mBoard.Sim().Image().Commands())
            if (std::string(c.text).rfind("media-ctl", 0) == 0)
                texts.push_back(c.text);
        return texts;
    };
    const std::vector<std::string> setup1080i = {
        "media-ctl -v -V \"80070000.tpg\":0 [fmt:UYVY8_1X16/1920x1080 field:interlaced]",
        "media-ctl -v -V \"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1920x1080 field:none]",
        "media-ctl -v -V \"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/640x360 field:none]"};
    EXPECT_EQ(commands(), setup1080i);
    EXPECT_EQ(Logic().streamIndices[0], 50462976u);
    EXPECT_EQ(Logic().streamIndices[1], 117835012u);
    ASSERT_TRUE(mProgram.WaitForOutput("Video Pipeline reconfiguration succeeded", kTimeout,
                                       cProcess::Stream::Stdout));

    // The card's input changes to 720p: the probe's SDI status brings the
    // new word, the path is set up again and the capture restarted.
    const uint32_t word720p = SdiWord(1, true);
    ASSERT_TRUE(mBoard.Input({"sdi-status", "0", std::to_string(word720p)}));
    const std::string probe =
        R"({"IsVideoEnabled":1,"VidSignalStatusStr":"HD/720p/25Hz","VidEncodedStatus":)" + std::to_string(word720p) +
        "}";
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word720p, "640x360")}},
                        {"HwmProbeSDIStatus-1", {probe}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    std::vector<std::string> setup720p = setup1080i;
    setup720p.push_back("media-ctl -v -V \"80070000.tpg\":0 [fmt:UYVY8_1X16/1280x720 field:none]");
    setup720p.push_back("media-ctl -v -V \"80080000.v_proc_ss\":0 [fmt:UYVY8_1X16/1280x720 field:none]");
    setup720p.push_back("media-ctl -v -V \"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/640x360 field:none]");
    ASSERT_TRUE(WaitUntil([&] { return commands().size() >= setup720p.size(); }, kTimeout)) << mProgram.Describe();
    EXPECT_EQ(commands(), setup720p);

    // A new output resolution: the scaler's output and the capture follow.
    const uint64_t mark = mBoard.Mark();
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word720p, "320x240")}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    ASSERT_TRUE(mProgram.WaitForOutput("Video Resolution reconfiguration succeeded", kTimeout,
                                       cProcess::Stream::Stdout))
        << mProgram.Describe();
    EXPECT_EQ(commands().back(), "media-ctl -v -V \"80080000.v_proc_ss\":1  [fmt:VYYUYY8_1X24/320x240 field:none]");
    ASSERT_TRUE(WaitUntil([&] { return video->VideoFrames().width == 320; }, kTimeout)) << mProgram.Describe();
    EXPECT_EQ(video->VideoFrames().height, 240);
    // The indices did not change: not written again.
    EXPECT_TRUE(mBoard.WritesTo(mark, 0x80030010).empty());

    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe() << "\n--- whole stderr ---\n" << mProgram.Stderr();
    EXPECT_NE(mProgram.Stdout().find("thread[0] joined"), std::string::npos);

    // Each change is in the file log as well, as an INFO line.
    std::ifstream file(mRunRoot.Under("/run/shm/logger/Cardcast.log"));
    std::stringstream log;
    log << file.rdbuf();
    for (const char* change : {"Video Bitrate change detected from [800] to [800]", "to [640 x 360]",
                               "Video Signal change detected to [HD/720p/25Hz]",
                               "Video Resolution change detected from [640 x 360] to [320 x 240]"}) {
        const size_t at = log.str().find(change);
        ASSERT_NE(at, std::string::npos) << change << "\n" << log.str();
        const size_t begin = log.str().rfind('\n', at) + 1;
        EXPECT_NE(log.str().substr(begin, at - begin).find("] [INFO] [VideoState.cpp:"), std::string::npos)
            << log.str().substr(begin, at - begin);
    }
}

// The card's capture refuses a state change while the video is
// reconfigured (the simulated capture's gate is told which one through
// UNIT_SIM_CARD_VIDEO): Cardcast says at once which change failed, on the
// console and as an ERROR line of its file log, not only when the request
// has kept failing.
struct StepFailure_t
{
    const char* what;
    const char* gate;       // the gate's settings: which of its changes fail
    const char* resolution; // asked for once the first restart succeeded
    const char* bitrate;
    const char* line;
};

void PrintTo(const StepFailure_t& failure, std::ostream* out)
{
    *out << failure.what;
}

class VideoStepFailureTest : public CardcastProcessTest, public ::testing::WithParamInterface<StepFailure_t>
{
};

TEST_P(VideoStepFailureTest, TheFailedChangeIsSaidAtOnce)
{
    const StepFailure_t& c = GetParam();
    const uint32_t word1080i = SdiWord(0, false);
    ASSERT_TRUE(mBoard.Input({"sdi-status", "0", std::to_string(word1080i)}));
    mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word1080i, "640x360")}},
                        {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    StartCardcast({std::string("UNIT_SIM_CARD_VIDEO=") + c.gate});
    if (std::string(c.resolution) != "640x360" || std::string(c.bitrate) != "800") {
        // The first set-up's restart goes through; then the output changes.
        ASSERT_TRUE(mProgram.WaitForOutput("Video Pipeline reconfiguration succeeded", kTimeout,
                                           cProcess::Stream::Stdout))
            << mProgram.Describe();
        mRackd.SetMessages({{mqnames::kTopicHwmStreamingStatus, {VideoStatus(word1080i, c.resolution, c.bitrate)}},
                            {mqnames::kTopicDispMtrs2FpgaMtrs, {"[0,1,2,3,4,5,6,7]"}}});
    }
    ASSERT_TRUE(mProgram.WaitForOutput(c.line, kTimeout, cProcess::Stream::Stdout)) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return FileLog(mRunRoot).find(c.line) != std::string::npos; }, kTimeout))
        << FileLog(mRunRoot);
    const std::string log = FileLog(mRunRoot);
    const size_t at = log.find(c.line);
    const size_t begin = log.rfind('\n', at) + 1;
    EXPECT_NE(log.substr(begin, at - begin).find("] [ERROR] [PublishStream.cpp:"), std::string::npos)
        << log.substr(begin, at - begin);

    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status.has_value()) << mProgram.Describe();
    EXPECT_TRUE(status->exited) << mProgram.Describe();
}

// The gate counts its own changes: the capture's start is its first change
// towards PLAYING, each reconfiguration one change to NULL and one back.
INSTANTIATE_TEST_SUITE_P(
    Cardcast, VideoStepFailureTest,
    ::testing::Values(StepFailure_t{"RestartToNull", "fail-null=1", "640x360", "800",
                                    "Reconfiguring Video Pipeline failed to set pipeline to null state"},
                      StepFailure_t{"ResolutionToPlaying", "fail-playing=3", "320x240", "800",
                                    "Reconfiguring Video Resolution failed to set pipeline to playing state"},
                      StepFailure_t{"BitrateToNull", "fail-null=2", "640x360", "600",
                                    "Reconfiguring Video Bitrate failed to set pipeline to null state"}),
    [](const ::testing::TestParamInfo<StepFailure_t>& row) { return row.param.what; });

} // namespace
