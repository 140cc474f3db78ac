// The simulated capture's stamps: what an aggregator downstream (the card's
// audiointerleave) needs of a live source whose reader fell behind. The
// card's ALSA capture stamps each buffer with the time its first sample was
// captured, so a backlog arrives with the times it was captured at; stamped
// "now" on leaving, a backlog's buffers overlap and the aggregator drops what
// overlaps, leaving silence in every channel.

#include "testbed/GstTestEnv.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr GstClockTime kBufferNs = 10 * GST_MSECOND; // the source's buffers: 480 frames at 48 kHz
constexpr int kBuffers = 40;
constexpr int kStalledBuffer = 3;
constexpr auto kStall = std::chrono::milliseconds(200); // 20 buffers' worth of capture

class SimAudioSrcTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { streamtest::InitGstForTests(); }

    // The stamps of the first kBuffers buffers of `launch` (a source named
    // "src" feeding an appsink named "sink"), the source's thread held up
    // for kStall after its kStalledBuffer-th buffer, as a starved reader is.
    static std::vector<GstClockTime> StampsWithAStall(const char* launch)
    {
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(launch, &error);
        EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
        if (pipeline == nullptr)
            return {};
        GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        GstPad* pad = gst_element_get_static_pad(src, "src");
        // Counted on the streaming thread; an atomic, since GStreamer's own
        // ordering is not seen by the ThreadSanitizer stage.
        static std::atomic<int> seen;
        seen.store(0);
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer) -> GstPadProbeReturn {
                if (++seen == kStalledBuffer)
                    std::this_thread::sleep_for(kStall);
                return GST_PAD_PROBE_OK;
            },
            nullptr, nullptr);
        gst_object_unref(pad);
        gst_object_unref(src);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        std::vector<GstClockTime> stamps;
        for (int i = 0; i < kBuffers; ++i) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
            if (sample == nullptr)
                break;
            stamps.push_back(GST_BUFFER_PTS(gst_sample_get_buffer(sample)));
            gst_sample_unref(sample);
        }
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
        return stamps;
    }
};

TEST_F(SimAudioSrcTest, ABacklogKeepsTheTimesItWasCapturedAt)
{
    const std::vector<GstClockTime> stamps =
        StampsWithAStall("simcardaudiosrc name=src channels=2 ! appsink name=sink sync=false");
    ASSERT_EQ(stamps.size(), static_cast<size_t>(kBuffers));
    for (size_t i = 1; i < stamps.size(); ++i) {
        ASSERT_TRUE(GST_CLOCK_TIME_IS_VALID(stamps[i])) << "buffer " << i;
        // Exact to the nanosecond's rounding of 480 frames at 48 kHz.
        EXPECT_NEAR(static_cast<double>(stamps[i] - stamps[i - 1]), static_cast<double>(kBufferNs), 1.0)
            << "buffer " << i << " after the stall at buffer " << kStalledBuffer;
    }
}

// The stall leaves a backlog: stamped on leaving (do-timestamp, which the
// main board's launch text asks for; its ring drops what a reader missed
// instead), the buffers after it come bunched.
TEST_F(SimAudioSrcTest, TheStallLeavesABacklogThatStampsOnLeavingBunch)
{
    const std::vector<GstClockTime> stamps =
        StampsWithAStall("simcardaudiosrc name=src channels=2 do-timestamp=true ! appsink name=sink sync=false");
    ASSERT_EQ(stamps.size(), static_cast<size_t>(kBuffers));
    int bunched = 0;
    for (size_t i = 1; i < stamps.size(); ++i)
        bunched += stamps[i] - stamps[i - 1] < kBufferNs / 2 ? 1 : 0;
    EXPECT_GE(bunched, 5);
}

} // namespace
