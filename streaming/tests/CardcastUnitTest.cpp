// Cardcast's launch texts: the card's texts byte for byte as the card runs
// them, the simulated card's texts with every element installed and every
// element name the code looks up, the command line, the video report
// handling, and the capture fan-out's channel pairs measured on real
// buffers of the simulated capture, its start on late first inputs included.

#include "BroadcastRest.h"
#include "CaptureFanout.h"
#include "CardcastOptions.h"
#include "LaunchTexts.h"
#include "VideoCapture.h"
#include "VideoState.h"

#include "testbed/GstTestEnv.h"
#include "testsupport/Wait.h"

#include <algorithm>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

using namespace cardcast;
using namespace testsupport;

namespace {

constexpr const char* kGoldenCapture =
    " alsasrc  device=hw:0,1 ! audio/x-raw,rate=48000,channels=8,layout=interleaved, format=S24_32LE ! deinterleave name=d  d.src_0 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i0.sink_0  d.src_1 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i0.sink_1   interleave name=i0      ! appsink name=sink0 emit-signals=true max-buffers=1 drop=true  d.src_2 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i1.sink_0  d.src_3 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i1.sink_1   audiointerleave name=i1 ! appsink name=sink2 emit-signals=true max-buffers=1 drop=true  d.src_4 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i2.sink_0  d.src_5 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i2.sink_1   audiointerleave name=i2 ! appsink name=sink1 emit-signals=true max-buffers=1 drop=true  d.src_6 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i3.sink_0  d.src_7 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i3.sink_1   audiointerleave name=i3 ! appsink name=sink3 emit-signals=true max-buffers=1 drop=true ";
constexpr const char* kGoldenVideoCapture =
    "v4l2src name=v4l2source device=/dev/video0 io-mode=4  ! videoconvert ! videorate ! capsfilter name=filterXRaw ! videoconvert ! capsfilter name=filterXEncIn ! queue max-size-buffers=1 max-size-time=0 ! omxh264enc name=omxh264encoder gop-length=15 b-frames=0 qp-mode=auto target-bitrate=%d control-rate=2 periodicty-idr=15 interval-intraframes=15 ! capsfilter name=filterxh264 ! appsink name=videosink max-buffers=2 drop=true emit-signals=true sync=false";
constexpr const char* kGoldenVideoWebRtc =
    "webrtcbin name=webrtcbin appsrc name=video_appsrc is-live=true do-timestamp=true format=time ! queue max-size-buffers=1 leaky=2 ! h264parse ! rtph264pay ! application/x-rtp,media=video,encoding-name=H264 ! webrtcbin.";
constexpr const char* kGoldenAudioWebRtc =
    " webrtcbin name=webrtcbin appsrc name=src is-live=true do-timestamp=true  format=time ! audioconvert !  opusenc  bitrate-type=1  complexity=0 ! opusparse ! rtpopuspay ! webrtcbin.";
constexpr const char* kGoldenDataWebRtc =
    " webrtcbin name=webrtcbin audiotestsrc wave=silence num-buffers=-1 ! audioconvert ! audioresample ! queue ! opusenc  complexity=0 ! opusparse ! rtpopuspay ! webrtcbin.";
constexpr const char* kGoldenRawCaps =
    "video/x-raw, width=(int)%d, height=(int)%d, framerate=30/1, format=NV12";
constexpr const char* kGoldenH264Caps =
    "video/x-h264,profile=constrained-baseline,width=(int)%d, height=(int)%d,framerate=30/1, stream-format=byte-stream";

TEST(LaunchTextsTest, TheCardsTextsAreTheProductsOwn)
{
    EXPECT_EQ(CaptureText(Platform::Card), kGoldenCapture);
    char video[1024];
    snprintf(video, sizeof(video), kGoldenVideoCapture, 512);
    EXPECT_EQ(VideoCaptureText(Platform::Card, 512), video);
    EXPECT_EQ(VideoWebRtcText(), kGoldenVideoWebRtc);
    EXPECT_EQ(AudioWebRtcText(), kGoldenAudioWebRtc);
    EXPECT_EQ(DataWebRtcText(), kGoldenDataWebRtc);
    EXPECT_EQ(WebRtcText(0), kGoldenVideoWebRtc);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(WebRtcText(n), kGoldenAudioWebRtc);
    EXPECT_EQ(WebRtcText(5), kGoldenDataWebRtc);
    char caps[256];
    snprintf(caps, sizeof(caps), kGoldenRawCaps, 1920, 1080);
    EXPECT_EQ(RawVideoCaps(Platform::Card, 1920, 1080), caps);
    snprintf(caps, sizeof(caps), kGoldenH264Caps, 1280, 720);
    EXPECT_EQ(H264Caps(1280, 720), caps);
}

TEST(LaunchTextsTest, TheSimulatedCaptureRunsTheCardsTextAfterItsSource)
{
    // Tests of the simulated capture's pairs hold for the card's text: only
    // the source differs.
    const std::string card = kGoldenCapture;
    const std::string cardSource = " alsasrc  device=hw:0,1 !";
    ASSERT_EQ(card.compare(0, cardSource.size(), cardSource), 0);
    const std::string simulated = CaptureText(Platform::Simulated);
    const std::string rest = card.substr(cardSource.size());
    ASSERT_GE(simulated.size(), rest.size());
    EXPECT_EQ(simulated.substr(simulated.size() - rest.size()), rest);
    EXPECT_EQ(simulated.substr(0, simulated.size() - rest.size()),
              " simcardaudiosrc channels=8 do-timestamp=true ! audioconvert !");
}

TEST(LaunchTextsTest, ElementsOfALaunchText)
{
    EXPECT_EQ(ElementsOf(kGoldenAudioWebRtc),
              (std::vector<std::string>{"webrtcbin", "appsrc", "audioconvert", "opusenc", "opusparse", "rtpopuspay"}));
    EXPECT_EQ(ElementsOf(kGoldenCapture),
              (std::vector<std::string>{"alsasrc", "deinterleave", "queue", "interleave", "appsink", "audiointerleave"}));
}

class SimulatedTextsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { streamtest::InitGstForTests(); }

    static GstElement* Launch(const std::string& text)
    {
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(text.c_str(), &error);
        EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "") << "\n" << text;
        g_clear_error(&error);
        return pipeline;
    }

    static bool Has(GstElement* pipeline, const char* name)
    {
        GstElement* e = gst_bin_get_by_name(GST_BIN(pipeline), name);
        if (e != nullptr)
            gst_object_unref(e);
        return e != nullptr;
    }
};

TEST_F(SimulatedTextsTest, EveryElementIsInstalledAndTheSubstitutesAreOurOwn)
{
    for (const std::string& text : {CaptureText(Platform::Simulated), VideoCaptureText(Platform::Simulated, 512),
                                    VideoWebRtcText(), AudioWebRtcText(), DataWebRtcText()}) {
        for (const std::string& name : ElementsOf(text)) {
            GstElementFactory* factory = gst_element_factory_find(name.c_str());
            EXPECT_NE(factory, nullptr) << name << " is not installed";
            if (factory == nullptr)
                continue;
            const std::string plugin = gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory));
            // Only the substitutes (and the simulated video capture's gate)
            // come from the project's plugin; none takes a name a Debian
            // plugin owns.
            EXPECT_EQ(plugin == "unitsim",
                      name == "simcardaudiosrc" || name == "zorvikdmasrc" || name == "simvideogate")
                << name;
            gst_object_unref(factory);
        }
    }
}

TEST_F(SimulatedTextsTest, TheNamesTheCodeLooksUpAreInPlace)
{
    GstElement* capture = Launch(CaptureText(Platform::Simulated));
    ASSERT_NE(capture, nullptr);
    for (const char* name : {"sink0", "sink1", "sink2", "sink3"})
        EXPECT_TRUE(Has(capture, name)) << name;
    gst_object_unref(capture);
    GstElement* video = Launch(VideoCaptureText(Platform::Simulated, 512));
    ASSERT_NE(video, nullptr);
    for (const char* name : {"v4l2source", "filterXRaw", "filterxh264", "omxh264encoder", "videosink"})
        EXPECT_TRUE(Has(video, name)) << name;
    gst_object_unref(video);
    // The card's capture text parses here too (only its device is the card's).
    GstElement* card = Launch(CaptureText(Platform::Card));
    ASSERT_NE(card, nullptr);
    for (const char* name : {"sink0", "sink1", "sink2", "sink3"})
        EXPECT_TRUE(Has(card, name)) << name;
    gst_object_unref(card);
    for (int n : {1, 5}) {
        GstElement* rtc = Launch(WebRtcText(n));
        ASSERT_NE(rtc, nullptr);
        EXPECT_TRUE(Has(rtc, "webrtcbin"));
        EXPECT_EQ(Has(rtc, "src"), n == 1);
        gst_object_unref(rtc);
    }
}

// The simulated capture's gate fails the state changes it is told to
// (UNIT_SIM_CARD_VIDEO, read when the capture is built): each
// reconfiguration says whether the capture did not stop, did not start
// again, or did not play to begin with. A capture that did not stop plays
// no more; one that did not start again is still on its way to PLAYING,
// and the next reconfiguration tries again.
TEST_F(SimulatedTextsTest, AReconfigurationSaysWhichChangeOfTheCaptureFailed)
{
    using Outcome = cVideoCapture::Outcome;
    using Reconfigure = std::function<Outcome(cVideoCapture&)>;
    const Reconfigure restart = [](cVideoCapture& v) { return v.Restart(); };
    const Reconfigure resize = [](cVideoCapture& v) { return v.SetResolution(320, 240); };
    const Reconfigure rate = [](cVideoCapture& v) { return v.SetBitrate(600); };
    struct Case
    {
        const char* what;
        const char* gate;
        Reconfigure reconfigure;
        std::vector<Outcome> outcomes; // of two reconfigurations in a row
    };
    // The capture's start is the gate's first change towards PLAYING.
    const std::vector<Case> cases{
        {"restarts", "", restart, {Outcome::Done, Outcome::Done}},
        {"a restart that does not stop", "fail-null=1", restart, {Outcome::NullFailed, Outcome::NotPlaying}},
        {"a restart that does not start again", "fail-playing=2", restart, {Outcome::PlayingFailed, Outcome::Done}},
        {"a new size that does not stop", "fail-null=1", resize, {Outcome::NullFailed, Outcome::NotPlaying}},
        {"a second new size that does not start again", "fail-playing=3", resize,
         {Outcome::Done, Outcome::PlayingFailed}},
        {"a second new bitrate that does not stop", "fail-null=2", rate, {Outcome::Done, Outcome::NullFailed}},
        {"a new bitrate that does not start again", "fail-playing=2", rate, {Outcome::PlayingFailed, Outcome::Done}},
    };
    for (const Case& c : cases) {
        g_setenv("UNIT_SIM_CARD_VIDEO", c.gate, TRUE);
        cVideoCapture video;
        std::string error;
        ASSERT_TRUE(video.Start(Platform::Simulated, 640, 360, 800, {}, &error)) << c.what << ": " << error;
        for (size_t i = 0; i < c.outcomes.size(); ++i)
            EXPECT_EQ(c.reconfigure(video), c.outcomes[i]) << c.what << ", reconfiguration " << i + 1;
        video.Stop();
    }
    g_unsetenv("UNIT_SIM_CARD_VIDEO");
}

// The data stream's silent track against the pipeline's clock, with
// webrtcbin replaced by a sink that takes everything at once: over the
// frames of its first second, the most by which a frame's time was ahead of
// the clock's running time when the frame reached the sink (negative: every
// frame came after its time). -1 s when the second did not come.
struct AheadOfTheClock
{
    GstElement* pipeline = nullptr;
    std::atomic<gint64> mostAhead{std::numeric_limits<gint64>::min()};
    std::atomic<bool> secondDone{false};
};

GstClockTimeDiff MostAheadOfTheClock(bool paced)
{
    std::string text = DataWebRtcText();
    text.replace(text.find("webrtcbin name=webrtcbin "), strlen("webrtcbin name=webrtcbin "), "");
    text.replace(text.find("webrtcbin."), strlen("webrtcbin."), "fakesink name=out sync=false");
    GError* error = nullptr;
    AheadOfTheClock watch;
    watch.pipeline = gst_parse_launch(text.c_str(), &error);
    g_clear_error(&error);
    if (watch.pipeline == nullptr)
        return -GST_SECOND;
    if (paced)
        PaceSilentTrack(watch.pipeline);
    GstElement* out = gst_bin_get_by_name(GST_BIN(watch.pipeline), "out");
    GstPad* pad = gst_element_get_static_pad(out, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                      [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
                          auto* w = static_cast<AheadOfTheClock*>(data);
                          const GstClockTime time = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
                          GstClock* clock = gst_element_get_clock(w->pipeline);
                          if (clock == nullptr || !GST_CLOCK_TIME_IS_VALID(time) || w->secondDone.load()) {
                              if (clock != nullptr)
                                  gst_object_unref(clock);
                              return GST_PAD_PROBE_OK;
                          }
                          const GstClockTime now =
                              gst_clock_get_time(clock) - gst_element_get_base_time(w->pipeline);
                          gst_object_unref(clock);
                          const gint64 ahead = GST_CLOCK_DIFF(now, time);
                          gint64 most = w->mostAhead.load();
                          while (ahead > most && !w->mostAhead.compare_exchange_weak(most, ahead)) {
                          }
                          if (time >= GST_SECOND)
                              w->secondDone.store(true);
                          return GST_PAD_PROBE_OK;
                      },
                      &watch, nullptr);
    gst_element_set_state(watch.pipeline, GST_STATE_PLAYING);
    const bool done = WaitUntil([&] { return watch.secondDone.load(); }, Millis(20000));
    gst_element_set_state(watch.pipeline, GST_STATE_NULL);
    gst_object_unref(pad);
    gst_object_unref(out);
    gst_object_unref(watch.pipeline);
    return done ? watch.mostAhead.load() : -GST_SECOND;
}

// Made in real time: no frame leaves before its time, however fast or slow
// the machine (a slow one makes frames late, never early). Opus frames are
// 20 ms; a frame's time is its start, so one frame's allowance.
TEST_F(SimulatedTextsTest, TheDataStreamsSilenceIsMadeInRealTime)
{
    const GstClockTimeDiff paced = MostAheadOfTheClock(true);
    ASSERT_NE(paced, -GST_SECOND) << "the paced track did not make a second of frames";
    EXPECT_LE(paced, 20 * GST_MSECOND) << "a frame " << paced / GST_MSECOND << " ms ahead of the clock";
    // The same elements unpaced are held by nothing: their first second
    // runs ahead of the clock (on any machine that can stream at all).
    EXPECT_GT(MostAheadOfTheClock(false), 20 * GST_MSECOND);
}

// A stand-in for one audio stream's WebRTC pipeline: its appsrc takes what
// the fan-out pushes, and each channel's level is measured.
//
// Only buffers in which every channel carries signal are measured. The
// capture's aggregators run live: an input that misses its deadline (its
// thread starved on a loaded machine) is filled with silence in that
// output buffer, and its late samples are dropped. Such buffers say nothing
// about which pair a stream carries; they are counted apart, so a channel
// that stays silent still fails the wait for measurable buffers.
class cListener
{
public:
    cListener()
    {
        GError* error = nullptr;
        mpPipeline = gst_parse_launch("appsrc name=src is-live=true do-timestamp=true format=time ! audioconvert ! "
                                      "audio/x-raw,format=F32LE ! appsink name=out sync=false emit-signals=true",
                                      &error);
        g_clear_error(&error);
        mpSrc = gst_bin_get_by_name(GST_BIN(mpPipeline), "src");
        GstElement* out = gst_bin_get_by_name(GST_BIN(mpPipeline), "out");
        g_signal_connect(out, "new-sample", G_CALLBACK(OnSample), this);
        gst_object_unref(out);
        gst_element_set_state(mpPipeline, GST_STATE_PLAYING);
    }
    ~cListener()
    {
        gst_element_set_state(mpPipeline, GST_STATE_NULL);
        gst_object_unref(mpSrc);
        gst_object_unref(mpPipeline);
    }
    GstElement* Src() const { return mpSrc; }
    // Buffers measured so far: every channel carries signal.
    size_t Buffers()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mBufferSquares.size();
    }
    // Buffers left out: a channel in them is all zero.
    size_t SilentBuffers()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mSilentBuffers;
    }
    // Forgets what came before (the aggregators' start-up silence).
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mBufferSquares.clear();
        mSilentBuffers = 0;
    }
    std::vector<double> RmsDb()
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Per channel, the median of the buffers' mean squares: a buffer
        // partly filled with silence on a loaded machine does not pull the
        // level down.
        std::vector<double> db;
        const size_t channels = mBufferSquares.empty() ? 0 : mBufferSquares.front().size();
        for (size_t c = 0; c < channels; ++c) {
            std::vector<double> levels;
            for (const std::vector<double>& b : mBufferSquares)
                levels.push_back(c < b.size() ? b[c] : 0.0);
            std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
            db.push_back(10.0 * std::log10(levels[levels.size() / 2]));
        }
        return db;
    }

private:
    static GstFlowReturn OnSample(GstElement* sink, gpointer self)
    {
        auto* l = static_cast<cListener*>(self);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        int channels = 0;
        gst_structure_get_int(gst_caps_get_structure(gst_sample_get_caps(sample), 0), "channels", &channels);
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (channels > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* f = reinterpret_cast<const float*>(map.data);
            const size_t frames = map.size / sizeof(float) / channels;
            std::lock_guard<std::mutex> lock(l->mLock);
            std::vector<double> squares(channels, 0.0);
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    squares[c] += double(f[i * channels + c]) * f[i * channels + c];
            for (double& s : squares)
                s /= double(std::max<size_t>(frames, 1));
            if (std::find(squares.begin(), squares.end(), 0.0) != squares.end())
                ++l->mSilentBuffers;
            else
                l->mBufferSquares.push_back(std::move(squares));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    GstElement* mpPipeline = nullptr;
    GstElement* mpSrc = nullptr;
    std::mutex mLock;
    std::vector<std::vector<double>> mBufferSquares; // per measured buffer, per channel
    size_t mSilentBuffers = 0;
};

TEST_F(SimulatedTextsTest, EachAudioStreamGetsItsCapturePair)
{
    // Channel k: amplitude 2^-(k-1) / 2 (6 dB apart); its sine's RMS is
    // amplitude / sqrt(2).
    setenv("UNIT_SIM_CARD_AUDIO", "amplitudes=0.5,0.25,0.125,0.0625,0.03125,0.015625,0.0078125,0.00390625", 1);
    cCaptureFanout capture;
    std::string error;
    ASSERT_TRUE(capture.Start(Platform::Simulated, nullptr, &error)) << error;
    unsetenv("UNIT_SIM_CARD_AUDIO");
    const std::pair<int, int> pairs[4] = {{1, 2}, {5, 6}, {3, 4}, {7, 8}};
    std::vector<std::unique_ptr<cListener>> listeners;
    for (int n = 1; n <= 4; ++n) {
        listeners.push_back(std::make_unique<cListener>());
        capture.SetSource(n, listeners.back()->Src());
    }
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        cListener& l = *listeners[n - 1];
        ASSERT_TRUE(WaitUntil([&] { return l.Buffers() >= 50; }, Millis(20000)))
            << l.SilentBuffers() << " buffers with a silent channel";
        l.Reset();
        ASSERT_TRUE(WaitUntil([&] { return l.Buffers() >= 50; }, Millis(20000)))
            << l.SilentBuffers() << " buffers with a silent channel";
        const auto db = l.RmsDb();
        ASSERT_EQ(db.size(), 2u);
        for (int side = 0; side < 2; ++side) {
            const int k = side == 0 ? pairs[n - 1].first : pairs[n - 1].second;
            const double expected = 20.0 * std::log10(0.5 * std::pow(0.5, k - 1) / std::sqrt(2.0));
            // 16-bit samples of the quietest tone keep it within 0.1 dB.
            EXPECT_NEAR(db[side], expected, 0.1) << "channel " << k;
        }
        EXPECT_GT(capture.Forwarded(n), 0u);
    }
    // A cleared slot is never pushed into again.
    capture.ClearSource(2);
    const unsigned long forwarded = capture.Forwarded(2);
    ASSERT_TRUE(WaitUntil([&] { return capture.Forwarded(1) > forwarded + 20; }, Millis(10000)));
    EXPECT_EQ(capture.Forwarded(2), forwarded);
    capture.Stop();
}

// The simulated capture launched from its text, each pair's second input
// held back at its aggregator's pad until released: the start-up in which an
// aggregator has its first input's caps and not yet its second's. Each
// sink's buffers are recorded: their channel mask and each slot's peak.
class cHeldCapture
{
public:
    static constexpr int kPairs = 4;
    // Channel k (1..8) has amplitude 2^-k, so in every pair the left
    // channel is the louder. The source writes
    // lround(amplitude * sin(2 pi 1000 t) * 32767) as S16, which the capture
    // widens to S24_32 (times 256); any 10 ms of the 1 kHz tone at 48 kHz
    // holds a sample at the sine's crest.
    static constexpr const char* kTone =
        "amplitudes=0.5,0.25,0.125,0.0625,0.03125,0.015625,0.0078125,0.00390625 frequency=1000";
    static long Crest(int channel) { return 256 * std::lround(std::ldexp(1.0, -channel) * 32767.0); }

    struct Record
    {
        std::mutex lock;
        std::vector<guint64> masks;           // per buffer
        std::vector<std::pair<long, long>> peaks; // per buffer: left, right
        size_t Buffers()
        {
            std::lock_guard<std::mutex> l(lock);
            return masks.size();
        }
    };

    explicit cHeldCapture(bool positioned)
    {
        setenv("UNIT_SIM_CARD_AUDIO", kTone, 1);
        GError* error = nullptr;
        mpPipeline = gst_parse_launch(CaptureText(Platform::Simulated).c_str(), &error);
        unsetenv("UNIT_SIM_CARD_AUDIO");
        EXPECT_EQ(error, nullptr);
        g_clear_error(&error);
        if (positioned) {
            EXPECT_TRUE(PositionCapturePairs(mpPipeline));
        }
        // As Cardcast's capture: no stop can hang on the interleave's lock.
        EXPECT_TRUE(AnswerInterleavesForTheirSinks(mpPipeline));
        for (int i = 0; i < kPairs; ++i) {
            GstElement* aggregator = gst_bin_get_by_name(GST_BIN(mpPipeline), ("i" + std::to_string(i)).c_str());
            mLive[i] = g_strcmp0(G_OBJECT_TYPE_NAME(aggregator), "GstAudioInterleave") == 0;
            mpFirst[i] = gst_element_get_static_pad(aggregator, "sink_0");
            mpHeld[i] = gst_element_get_static_pad(aggregator, "sink_1");
            mpOut[i] = gst_element_get_static_pad(aggregator, "src");
            mHold[i] = gst_pad_add_probe(mpHeld[i], GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, Hold, nullptr, nullptr);
            gst_object_unref(aggregator);
            GstElement* sink = gst_bin_get_by_name(GST_BIN(mpPipeline), ("sink" + std::to_string(i)).c_str());
            g_signal_connect(sink, "new-sample", G_CALLBACK(OnSample), &mRecords[i]);
            gst_object_unref(sink);
        }
        gst_element_set_state(mpPipeline, GST_STATE_PLAYING);
    }
    ~cHeldCapture()
    {
        Release();
        gst_element_set_state(mpPipeline, GST_STATE_NULL);
        for (int i = 0; i < kPairs; ++i)
            for (GstPad* pad : {mpFirst[i], mpHeld[i], mpOut[i]})
                gst_object_unref(pad);
        gst_object_unref(mpPipeline);
    }
    cHeldCapture(const cHeldCapture&) = delete;
    cHeldCapture& operator=(const cHeldCapture&) = delete;

    // True once every aggregator has its first input's caps and each live
    // one (audiointerleave, which goes on without a late input) has
    // described its output, all while the second inputs are held.
    bool StartedOnFirstInputs()
    {
        for (int i = 0; i < kPairs; ++i)
            if (!gst_pad_has_current_caps(mpFirst[i]) || (mLive[i] && !gst_pad_has_current_caps(mpOut[i])))
                return false;
        return true;
    }
    void Release()
    {
        for (int i = 0; i < kPairs; ++i)
            if (mHold[i] != 0)
                gst_pad_remove_probe(mpHeld[i], mHold[i]);
        std::fill(std::begin(mHold), std::end(mHold), 0ul);
    }
    Record& Sink(int i) { return mRecords[i]; }

private:
    static GstPadProbeReturn Hold(GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }

    static GstFlowReturn OnSample(GstElement* sink, gpointer data)
    {
        auto* record = static_cast<Record*>(data);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (sample == nullptr)
            return GST_FLOW_OK;
        guint64 mask = ~0ull;
        const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get(s, "channel-mask", GST_TYPE_BITMASK, &mask, nullptr);
        long peaks[2] = {0, 0};
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* v = reinterpret_cast<const gint32*>(map.data);
            for (size_t i = 0; i < map.size / sizeof(gint32); ++i)
                peaks[i % 2] = std::max(peaks[i % 2], std::labs(v[i]));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        std::lock_guard<std::mutex> lock(record->lock);
        record->masks.push_back(mask);
        record->peaks.emplace_back(peaks[0], peaks[1]);
        return GST_FLOW_OK;
    }

    GstElement* mpPipeline = nullptr;
    bool mLive[kPairs] = {};
    GstPad* mpFirst[kPairs] = {};
    GstPad* mpHeld[kPairs] = {};
    GstPad* mpOut[kPairs] = {};
    gulong mHold[kPairs] = {};
    Record mRecords[kPairs];
};

// Sink n's pair of captured channels, by the launch text.
constexpr std::pair<int, int> kSinkPairs[cHeldCapture::kPairs] = {{1, 2}, {5, 6}, {3, 4}, {7, 8}};

// Starts the capture on its first inputs, releases the second ones and lets
// every sink deliver 50 buffers more.
void RunHeldStart(cHeldCapture& capture)
{
    ASSERT_TRUE(WaitUntil([&] { return capture.StartedOnFirstInputs(); }, Millis(10000)));
    capture.Release();
    size_t released[cHeldCapture::kPairs];
    for (int i = 0; i < cHeldCapture::kPairs; ++i)
        released[i] = capture.Sink(i).Buffers();
    for (int i = 0; i < cHeldCapture::kPairs; ++i)
        ASSERT_TRUE(WaitUntil([&] { return capture.Sink(i).Buffers() >= released[i] + 50; }, Millis(20000)))
            << "sink" << i;
}

TEST_F(SimulatedTextsTest, EveryPairIsLeftRightFromItsFirstBufferWhateverInputStartsFirst)
{
    cHeldCapture capture(true);
    RunHeldStart(capture);
    for (int i = 0; i < cHeldCapture::kPairs; ++i) {
        SCOPED_TRACE("sink" + std::to_string(i));
        cHeldCapture::Record& r = capture.Sink(i);
        std::lock_guard<std::mutex> lock(r.lock);
        const long left = cHeldCapture::Crest(kSinkPairs[i].first);
        const long right = cHeldCapture::Crest(kSinkPairs[i].second);
        int whole = 0;
        for (size_t b = 0; b < r.masks.size(); ++b) {
            SCOPED_TRACE("buffer " + std::to_string(b));
            EXPECT_EQ(r.masks[b], 0x3u) << "front left and front right";
            // The louder left channel on the right would pass its crest.
            EXPECT_LE(r.peaks[b].first, left);
            EXPECT_LE(r.peaks[b].second, right);
            whole += r.peaks[b] == std::make_pair(left, right);
        }
        // The first channel of the pair on the left, the second on the right.
        EXPECT_GE(whole, 25);
    }
}

TEST_F(SimulatedTextsTest, UnpositionedTheHeldStartDescribesOrOrdersAPairWrongly)
{
    // The fault the positions mend, shown on the same start: an aggregator
    // left to take its positions from its inputs describes its pair as
    // unpositioned, or puts its first input's channel on the right.
    cHeldCapture capture(false);
    RunHeldStart(capture);
    int wrong = 0;
    for (int i = 0; i < cHeldCapture::kPairs; ++i) {
        cHeldCapture::Record& r = capture.Sink(i);
        std::lock_guard<std::mutex> lock(r.lock);
        for (size_t b = 0; b < r.masks.size(); ++b)
            wrong += r.masks[b] != 0x3u || r.peaks[b].second > cHeldCapture::Crest(kSinkPairs[i].second);
    }
    EXPECT_GT(wrong, 0);
}

// The capture as Cardcast launches it, with every input of every pair held
// at the pair's element: the capture's first caps and buffers reach no pair
// until Release, however long the pairs' own latency has run out by then.
class cLateInputsCapture
{
public:
    static constexpr int kPairs = 4;

    cLateInputsCapture()
    {
        std::string error;
        mpPipeline = LaunchCapture(Platform::Simulated, &error);
        EXPECT_NE(mpPipeline, nullptr) << error;
        if (mpPipeline == nullptr)
            return;
        for (int i = 0; i < kPairs; ++i) {
            GstElement* pair = gst_bin_get_by_name(GST_BIN(mpPipeline), ("i" + std::to_string(i)).c_str());
            for (int n = 0; n < 2; ++n) {
                Input& input = mInputs[2 * i + n];
                input.pad = gst_element_get_static_pad(pair, ("sink_" + std::to_string(n)).c_str());
                input.hold = gst_pad_add_probe(input.pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM, Hold, &input, nullptr);
            }
            mpPairs[i] = pair;
            GstElement* sink = gst_bin_get_by_name(GST_BIN(mpPipeline), ("sink" + std::to_string(i)).c_str());
            g_signal_connect(sink, "new-sample", G_CALLBACK(OnSample), &mSamples[i]);
            gst_object_unref(sink);
        }
        gst_element_set_state(mpPipeline, GST_STATE_PLAYING);
    }
    ~cLateInputsCapture()
    {
        if (mpPipeline == nullptr)
            return;
        Release();
        gst_element_set_state(mpPipeline, GST_STATE_NULL);
        for (Input& input : mInputs)
            gst_object_unref(input.pad);
        for (GstElement* pair : mpPairs)
            gst_object_unref(pair);
        gst_object_unref(mpPipeline);
    }
    cLateInputsCapture(const cLateInputsCapture&) = delete;
    cLateInputsCapture& operator=(const cLateInputsCapture&) = delete;

    bool Launched() const { return mpPipeline != nullptr; }
    // True once the capture's first data waits at every input.
    bool AllInputsWaiting() const
    {
        return std::all_of(std::begin(mInputs), std::end(mInputs), [](const Input& i) { return i.waiting.load(); });
    }
    // Wakes each live pair (a new latency is announced to its streaming
    // thread), which then reads its output clock before any input reached
    // it; returns the pipeline clock time by which every pair's latency has
    // run out for sure.
    GstClockTime WakePairs()
    {
        GstClockTime longest = 0;
        for (GstElement* pair : mpPairs) {
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(pair), "latency") == nullptr)
                continue; // not live: it waits for its inputs whatever the clock
            g_object_set(pair, "latency", guint64(GST_MSECOND), nullptr);
            GstQuery* query = gst_query_new_latency();
            GstPad* out = gst_element_get_static_pad(pair, "src");
            if (gst_pad_query(out, query)) {
                GstClockTime min = 0;
                gst_query_parse_latency(query, nullptr, &min, nullptr);
                longest = std::max(longest, min);
            }
            gst_object_unref(out);
            gst_query_unref(query);
        }
        return gst_element_get_base_time(mpPipeline) + longest + 500 * GST_MSECOND;
    }
    // The text of the capture's first error or end posted by the time the
    // pipeline clock reads until (those already posted at least), or "".
    std::string StopBy(GstClockTime until)
    {
        GstClock* clock = gst_element_get_clock(mpPipeline);
        GstBus* bus = gst_element_get_bus(mpPipeline);
        std::string stop;
        do {
            GstMessage* message = gst_bus_timed_pop_filtered(
                bus, 10 * GST_MSECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
            if (message != nullptr)
                stop = Describe(message);
        } while (stop.empty() && clock != nullptr && gst_clock_get_time(clock) < until);
        gst_object_unref(bus);
        if (clock != nullptr)
            gst_object_unref(clock);
        return stop;
    }
    void Release()
    {
        for (Input& input : mInputs)
            if (input.hold != 0)
                gst_pad_remove_probe(input.pad, input.hold);
        for (Input& input : mInputs)
            input.hold = 0;
    }
    int Samples(int sink) const { return mSamples[sink].load(); }

private:
    struct Input
    {
        GstPad* pad = nullptr;
        gulong hold = 0;
        std::atomic<bool> waiting{false};
    };

    static GstPadProbeReturn Hold(GstPad*, GstPadProbeInfo*, gpointer data)
    {
        static_cast<Input*>(data)->waiting = true;
        return GST_PAD_PROBE_OK;
    }
    static GstFlowReturn OnSample(GstElement* sink, gpointer data)
    {
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (sample != nullptr)
            gst_sample_unref(sample);
        ++*static_cast<std::atomic<int>*>(data);
        return GST_FLOW_OK;
    }
    static std::string Describe(GstMessage* message)
    {
        std::string text = "end of stream";
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            text = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " + error->message;
            g_clear_error(&error);
        }
        gst_message_unref(message);
        return text;
    }

    GstElement* mpPipeline = nullptr;
    GstElement* mpPairs[kPairs] = {};
    Input mInputs[2 * kPairs];
    std::atomic<int> mSamples[kPairs] = {};
};

// On a loaded machine the capture's first period can reach the pairs after
// their latency has run out; a pair whose output clock then ran without a
// format stopped the capture ("not negotiated") and Cardcast with it.
TEST_F(SimulatedTextsTest, TheCaptureOutlastsFirstInputsLaterThanItsPairsLatency)
{
    cLateInputsCapture capture;
    ASSERT_TRUE(capture.Launched());
    ASSERT_TRUE(WaitUntil([&] { return capture.AllInputsWaiting(); }, Millis(10000)));
    const GstClockTime lapsed = capture.WakePairs();
    ASSERT_EQ(capture.StopBy(lapsed), "") << "while its first data was held";
    capture.Release();
    for (int i = 0; i < cLateInputsCapture::kPairs; ++i)
        EXPECT_TRUE(WaitUntil([&] { return capture.Samples(i) >= 20; }, Millis(20000))) << "sink" << i;
    EXPECT_EQ(capture.StopBy(0), "") << "once its first data came";
}

// The pad linked to element's pad name (a new reference), or nullptr.
GstPad* PeerOf(GstElement* element, const char* name)
{
    GstPad* pad = gst_element_get_static_pad(element, name);
    if (pad == nullptr)
        return nullptr;
    GstPad* peer = gst_pad_get_peer(pad);
    gst_object_unref(pad);
    return peer;
}

// The capture as Cardcast launches it, started until every sink delivers:
// whether any element joined it while it started, and the filter and
// deinterleave pad behind each input of each pair.
TEST_F(SimulatedTextsTest, TheCaptureStartsWithEveryElementOfItsTextAndGainsNone)
{
    std::string error;
    GstElement* pipeline = LaunchCapture(Platform::Simulated, &error);
    ASSERT_NE(pipeline, nullptr) << error;
    std::atomic<int> joined{0};
    g_signal_connect(pipeline, "deep-element-added",
                     G_CALLBACK(+[](GstBin*, GstBin*, GstElement*, gpointer count) {
                         ++*static_cast<std::atomic<int>*>(count);
                     }),
                     &joined);
    std::atomic<int> samples[4] = {};
    for (int i = 0; i < 4; ++i) {
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), ("sink" + std::to_string(i)).c_str());
        g_signal_connect(sink, "new-sample", G_CALLBACK(+[](GstElement* s, gpointer count) {
                             GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(s));
                             if (sample != nullptr)
                                 gst_sample_unref(sample);
                             ++*static_cast<std::atomic<int>*>(count);
                             return GST_FLOW_OK;
                         }),
                         &samples[i]);
        gst_object_unref(sink);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(WaitUntil([&] { return samples[i].load() >= 20; }, Millis(20000))) << "sink" << i;
    EXPECT_EQ(joined.load(), 0) << "elements added while the capture started";
    // By the card's text pair i takes deinterleave pads src_2i (front left,
    // mask 0x1) and src_2i+1 (front right, 0x2), each through its filter and
    // a queue.
    for (int i = 0; i < 4; ++i) {
        GstElement* pair = gst_bin_get_by_name(GST_BIN(pipeline), ("i" + std::to_string(i)).c_str());
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE("i" + std::to_string(i) + ".sink_" + std::to_string(n));
            GstPad* queueOut = PeerOf(pair, ("sink_" + std::to_string(n)).c_str());
            ASSERT_NE(queueOut, nullptr);
            GstElement* queue = gst_pad_get_parent_element(queueOut);
            GstPad* filterOut = PeerOf(queue, "sink");
            ASSERT_NE(filterOut, nullptr);
            GstElement* filter = gst_pad_get_parent_element(filterOut);
            GstPad* splitOut = PeerOf(filter, "sink");
            ASSERT_NE(splitOut, nullptr);
            GstElement* split = gst_pad_get_parent_element(splitOut);
            EXPECT_STREQ(G_OBJECT_TYPE_NAME(queue), "GstQueue");
            EXPECT_STREQ(G_OBJECT_TYPE_NAME(filter), "GstCapsFilter");
            EXPECT_STREQ(G_OBJECT_TYPE_NAME(split), "GstDeinterleave");
            EXPECT_EQ(std::string(GST_PAD_NAME(splitOut)), "src_" + std::to_string(2 * i + n));
            GstCaps* caps = nullptr;
            g_object_get(filter, "caps", &caps, nullptr);
            GstCaps* expected = gst_caps_from_string(n == 0 ? "audio/x-raw, channel-mask=(bitmask)0x1"
                                                            : "audio/x-raw, channel-mask=(bitmask)0x2");
            EXPECT_TRUE(caps != nullptr && gst_caps_is_equal(caps, expected));
            gst_caps_unref(expected);
            if (caps != nullptr)
                gst_caps_unref(caps);
            for (GstElement* e : {split, filter, queue})
                gst_object_unref(e);
            for (GstPad* pad : {splitOut, filterOut, queueOut})
                gst_object_unref(pad);
        }
        gst_object_unref(pair);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

// The capture started by PlayCapture while its start is held, on the
// thread that walks the pipeline's elements, right after its source began
// to play: the deinterleave's pads, made with the first data, appear and are
// linked only once the start has returned, never while the pipeline still
// walks its elements. The pipeline's state lock is held for the whole walk:
// a pad made while another thread holds it came during the walk. (Whether
// PlayCapture's caller already has control back says less: a pad may
// rightly appear between the end of the walk and that moment.)
TEST_F(SimulatedTextsTest, TheCapturesPadsAppearOnlyOnceItsStartHasReturned)
{
    struct Start
    {
        GstElement* pipeline = nullptr;
        GstElement* source = nullptr;
        std::atomic<int> pads{0};
        std::atomic<int> padsDuringStart{0};
        std::atomic<bool> held{false};
    } start;
    std::string error;
    GstElement* pipeline = LaunchCapture(Platform::Simulated, &error);
    ASSERT_NE(pipeline, nullptr) << error;
    start.pipeline = pipeline;
    GstElement* split = gst_bin_get_by_name(GST_BIN(pipeline), "d");
    ASSERT_NE(split, nullptr);
    GstPad* out = gst_element_get_static_pad(split, "sink");
    GstPad* sourceOut = gst_pad_get_peer(out); // audioconvert's, whose source feeds it
    GstElement* convert = gst_pad_get_parent_element(sourceOut);
    GstPad* convertIn = gst_element_get_static_pad(convert, "sink");
    GstPad* sourcePad = gst_pad_get_peer(convertIn);
    start.source = gst_pad_get_parent_element(sourcePad);
    for (GstObject* o : {GST_OBJECT(out), GST_OBJECT(sourceOut), GST_OBJECT(convert), GST_OBJECT(convertIn),
                         GST_OBJECT(sourcePad)})
        gst_object_unref(o);
    g_signal_connect(split, "pad-added", G_CALLBACK(+[](GstElement*, GstPad*, gpointer data) {
                         auto* s = static_cast<Start*>(data);
                         GRecMutex* walk = GST_STATE_GET_LOCK(s->pipeline);
                         if (g_rec_mutex_trylock(walk))
                             g_rec_mutex_unlock(walk);
                         else
                             ++s->padsDuringStart;
                         ++s->pads;
                     }),
                     &start);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) {
            auto* s = static_cast<Start*>(data);
            GstState state = GST_STATE_VOID_PENDING;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED &&
                GST_MESSAGE_SRC(message) == GST_OBJECT(s->source)) {
                gst_message_parse_state_changed(message, nullptr, &state, nullptr);
                if (state == GST_STATE_PLAYING && !s->held.exchange(true))
                    WaitUntil([&] { return s->pads.load() > 0; }, Millis(1000));
            }
            return GST_BUS_PASS;
        },
        &start, nullptr);
    EXPECT_TRUE(PlayCapture(pipeline));
    EXPECT_TRUE(start.held.load());
    EXPECT_TRUE(WaitUntil([&] { return start.pads.load() == 8; }, Millis(20000)));
    EXPECT_EQ(start.padsDuringStart.load(), 0);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(start.source);
    gst_object_unref(split);
    gst_object_unref(pipeline);
}

// While the bin sets its children's states it holds each sink's lock as it
// locks the element upstream; an interleave asks its sink for caps under
// its own lock. The capture's interleave is answered at its output with
// what its sink answers, so its caps query completes while the sink is
// locked (it waited there before, and a stop just after the start hung).
TEST_F(SimulatedTextsTest, AnInterleavesCapsQueryTakesNoLockOfItsSink)
{
    std::string error;
    GstElement* pipeline = LaunchCapture(Platform::Simulated, &error);
    ASSERT_NE(pipeline, nullptr) << error;
    GstElement* pair = gst_bin_get_by_name(GST_BIN(pipeline), "i0");
    ASSERT_NE(pair, nullptr);
    ASSERT_STREQ(G_OBJECT_TYPE_NAME(pair), "GstInterleave");
    GstPad* out = gst_element_get_static_pad(pair, "src");
    GstPad* sinkIn = gst_pad_get_peer(out);
    ASSERT_NE(sinkIn, nullptr);
    GstElement* sink = gst_pad_get_parent_element(sinkIn);
    for (const char* text : {"", "audio/x-raw, channels=(int)2", "video/x-raw"}) {
        SCOPED_TRACE(text);
        GstCaps* filter = text[0] != '\0' ? gst_caps_from_string(text) : nullptr;
        GstCaps* answered = gst_pad_peer_query_caps(out, filter);
        GstCaps* own = gst_pad_query_caps(sinkIn, filter);
        EXPECT_TRUE(gst_caps_is_equal(answered, own)) << "the sink answers otherwise";
        for (GstCaps* caps : {filter, answered, own})
            if (caps != nullptr)
                gst_caps_unref(caps);
    }
    GstPad* in = gst_element_get_static_pad(pair, "sink_0");
    ASSERT_NE(in, nullptr);
    std::atomic<bool> done{false};
    GST_OBJECT_LOCK(sink);
    std::thread asker([&] {
        gst_caps_unref(gst_pad_query_caps(in, nullptr));
        done = true;
    });
    const bool whileLocked = WaitUntil([&] { return done.load(); }, Millis(10000));
    GST_OBJECT_UNLOCK(sink);
    asker.join();
    EXPECT_TRUE(whileLocked) << "the interleave's caps query waited for its sink's lock";
    for (GstObject* o : {GST_OBJECT(in), GST_OBJECT(sinkIn), GST_OBJECT(out), GST_OBJECT(sink), GST_OBJECT(pair)})
        gst_object_unref(o);
    gst_object_unref(pipeline);
}

TEST_F(SimulatedTextsTest, PairsArePositionedOnlyWhereThereArePairs)
{
    for (Platform platform : {Platform::Card, Platform::Simulated}) {
        GstElement* capture = Launch(CaptureText(platform));
        ASSERT_NE(capture, nullptr);
        EXPECT_TRUE(PositionCapturePairs(capture));
        for (const char* name : {"i0", "i1", "i2", "i3"}) {
            GstElement* aggregator = gst_bin_get_by_name(GST_BIN(capture), name);
            gboolean fromInput = TRUE;
            g_object_get(aggregator, "channel-positions-from-input", &fromInput, nullptr);
            EXPECT_FALSE(fromInput) << name;
            gst_object_unref(aggregator);
        }
        gst_object_unref(capture);
    }
    GstElement* none = Launch("audiotestsrc ! fakesink");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(PositionCapturePairs(none));
    gst_object_unref(none);
}

// One audio stream's encoding chain as the stream launches it, its
// webrtcbin replaced by a sink counting the RTP packets; the bus reports
// whether the chain stopped.
class cOpusChain
{
public:
    cOpusChain()
    {
        std::string text = AudioWebRtcText();
        text.replace(text.find("webrtcbin name=webrtcbin"), strlen("webrtcbin name=webrtcbin"), "");
        text.replace(text.rfind("webrtcbin."), strlen("webrtcbin."), "appsink name=out sync=false emit-signals=true");
        GError* error = nullptr;
        mpPipeline = gst_parse_launch(text.c_str(), &error);
        EXPECT_EQ(error, nullptr) << text;
        g_clear_error(&error);
        mpSrc = gst_bin_get_by_name(GST_BIN(mpPipeline), "src");
        GstElement* out = gst_bin_get_by_name(GST_BIN(mpPipeline), "out");
        g_signal_connect(out, "new-sample", G_CALLBACK(OnPacket), this);
        gst_object_unref(out);
        gst_element_set_state(mpPipeline, GST_STATE_PLAYING);
    }
    ~cOpusChain()
    {
        gst_element_set_state(mpPipeline, GST_STATE_NULL);
        gst_object_unref(mpSrc);
        gst_object_unref(mpPipeline);
    }
    cOpusChain(const cOpusChain&) = delete;
    cOpusChain& operator=(const cOpusChain&) = delete;

    GstElement* Src() const { return mpSrc; }
    int Packets() const { return mPackets.load(); }
    // The text of the first error the chain posted, empty when none.
    std::string Error()
    {
        GstBus* bus = gst_element_get_bus(mpPipeline);
        GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (m == nullptr)
            return mError;
        gchar* debug = nullptr;
        GError* error = nullptr;
        gst_message_parse_error(m, &error, &debug);
        if (mError.empty())
            mError = std::string(error->message) + " " + (debug != nullptr ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        gst_message_unref(m);
        return mError;
    }

private:
    static GstFlowReturn OnPacket(GstElement* sink, gpointer self)
    {
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (sample != nullptr)
            ++static_cast<cOpusChain*>(self)->mPackets;
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    GstElement* mpPipeline = nullptr;
    GstElement* mpSrc = nullptr;
    std::atomic<int> mPackets{0};
    std::string mError;
};

// 10 ms of a 1 kHz tone on both sides, 48 kHz S24_32LE, described by caps.
GstSample* StereoSample(const char* caps)
{
    constexpr int kFrames = 480;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kFrames * 2 * sizeof(gint32), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    auto* s = reinterpret_cast<gint32*>(map.data);
    for (int i = 0; i < kFrames; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<gint32>(4000000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    gst_buffer_unmap(buffer, &map);
    GstCaps* c = gst_caps_from_string(caps);
    GstSample* sample = gst_sample_new(buffer, c, nullptr, nullptr);
    gst_caps_unref(c);
    gst_buffer_unref(buffer);
    return sample;
}

constexpr const char* kUnpositionedPair =
    "audio/x-raw, format=S24_32LE, layout=interleaved, rate=48000, channels=2, channel-mask=(bitmask)0x0";
constexpr const char* kLeftRightPair =
    "audio/x-raw, format=S24_32LE, layout=interleaved, rate=48000, channels=2, channel-mask=(bitmask)0x3";

// Feeds the chain 10 ms samples in real time until it has sent packets or
// stopped, or (when given) after that many samples: the first ten described
// by first, the rest by then.
void Feed(cOpusChain& chain, const std::function<void(GstSample*)>& push, const char* first, const char* then,
          int samples = 0)
{
    int n = 0;
    WaitUntil(
        [&] {
            GstSample* sample = StereoSample(n++ < 10 ? first : then);
            push(sample);
            gst_sample_unref(sample);
            return chain.Packets() >= 50 || !chain.Error().empty() || n == samples;
        },
        Millis(10000), Millis(10));
}

TEST_F(SimulatedTextsTest, AStreamStartedOnAnUnpositionedPairKeepsStreaming)
{
    // An aggregator whose second input has no caps yet describes its pair as
    // unpositioned; Opus can carry such a pair only in a mapping its RTP
    // payload has not, so handed on as they come the samples stop the chain.
    {
        cOpusChain asTheyCome;
        Feed(asTheyCome, [&](GstSample* s) { gst_app_src_push_sample(GST_APP_SRC(asTheyCome.Src()), s); },
             kUnpositionedPair, kLeftRightPair);
        EXPECT_NE(asTheyCome.Error().find("not-negotiated"), std::string::npos) << asTheyCome.Error();
    }
    // Through the fan-out the stream keeps one left-right layout from its
    // first sample on: a sample that does not claim it is dropped, not
    // passed on as left-right, and the stream goes on.
    const std::pair<const char*, const char*> starts[] = {
        {kUnpositionedPair, kLeftRightPair}, {kLeftRightPair, kUnpositionedPair}, {kLeftRightPair, kLeftRightPair}};
    for (const auto& [first, then] : starts) {
        SCOPED_TRACE(std::string(first) + " then " + then);
        cOpusChain chain;
        cCaptureFanout capture;
        capture.SetSource(1, chain.Src());
        GstCaps* fixed = nullptr;
        g_object_get(chain.Src(), "caps", &fixed, nullptr);
        ASSERT_NE(fixed, nullptr);
        GstCaps* expected = gst_caps_from_string(kLeftRightPair);
        EXPECT_TRUE(gst_caps_is_equal(fixed, expected));
        gst_caps_unref(expected);
        gst_caps_unref(fixed);
        int pushed = 0;
        int dropped = 0;
        Feed(
            chain,
            [&](GstSample* s) {
                GstCaps* lr = gst_caps_from_string(kLeftRightPair);
                const bool leftRight = gst_caps_is_equal(gst_sample_get_caps(s), lr);
                gst_caps_unref(lr);
                const bool forwarded = cCaptureFanout::Forward(s, chain.Src());
                EXPECT_EQ(forwarded, leftRight);
                ++(forwarded ? pushed : dropped);
            },
            first, then, then == kLeftRightPair ? 0 : 60);
        EXPECT_EQ(chain.Error(), "");
        if (then == kLeftRightPair) {
            EXPECT_GE(chain.Packets(), 50);
        } else {
            EXPECT_EQ(pushed, 10);
            EXPECT_EQ(dropped, 50);
        }
        capture.ClearSource(1);
    }
}

TEST_F(SimulatedTextsTest, TheFanOutPushesNoSampleOfAnotherLayout)
{
    const char* others[] = {
        "audio/x-raw, format=S24_32LE, layout=interleaved, rate=48000, channels=1",
        "audio/x-raw, format=S24_32LE, layout=interleaved, rate=44100, channels=2, channel-mask=(bitmask)0x3",
        "audio/x-raw, format=S16LE, layout=interleaved, rate=48000, channels=2, channel-mask=(bitmask)0x3",
        "audio/x-raw, format=S24_32LE, layout=non-interleaved, rate=48000, channels=2, channel-mask=(bitmask)0x3",
        "audio/x-raw, format=S24_32LE, layout=interleaved, rate=48000, channels=8, channel-mask=(bitmask)0xff",
    };
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    gst_object_ref_sink(src);
    for (const char* caps : others) {
        SCOPED_TRACE(caps);
        GstSample* sample = StereoSample(caps);
        EXPECT_FALSE(cCaptureFanout::Forward(sample, src));
        gst_sample_unref(sample);
    }
    guint64 queued = 1;
    g_object_get(src, "current-level-bytes", &queued, nullptr);
    EXPECT_EQ(queued, 0u);
    gst_object_unref(src);
}

TEST(BroadcastRestTest, TheStreamIdentifierIsPercentEncodedInThePath)
{
    cBroadcastRest rest("media.example", 5443, "");
    EXPECT_EQ(rest.Url("C7_U1_5_dstream"), "https://media.example:5443/WebRTCAppEE/rest/v2/broadcasts/C7_U1_5_dstream");
    EXPECT_EQ(rest.Url("C7_U:1@\xc3\xa9_5_dstream"),
              "https://media.example:5443/WebRTCAppEE/rest/v2/broadcasts/C7_U%3A1%40%C3%A9_5_dstream");
    EXPECT_EQ(rest.Url(std::string(300, 'u')), "") << "a URL over 255 characters is not made";
}

TEST(CardcastOptionsTest, OptionsAndRecordPeriods)
{
    CardcastOptions options;
    std::string error;
    std::vector<std::string> args{"Cardcast", "-c", "/tmp/conf.json", "-i", "3", "-w", "1280", "-h", "720",
                                  "-b", "2048", "-m", "250", "-l", "50", "-f", "UYVY", "-d", "/dev/video1"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    ASSERT_TRUE(ParseCardcastOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
    EXPECT_EQ(options.config, "/tmp/conf.json");
    EXPECT_TRUE(options.configGiven);
    EXPECT_EQ(options.zmqId, 3);
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.bitrate, 2048);
    EXPECT_EQ(options.videoFormat, "UYVY");
    EXPECT_EQ(options.videoDevice, "/dev/video1");
    EXPECT_EQ(RecordPeriod(options.meterPeriodMs, 100), 250);
    EXPECT_EQ(RecordPeriod(options.loudnessPeriodMs, 100), 100);
    EXPECT_EQ(RecordPeriod(60000, 100), 60000);
    EXPECT_EQ(RecordPeriod(60001, 100), 100);
    EXPECT_EQ(RecordPeriod(99, 100), 100);

    CardcastOptions defaults;
    std::vector<std::string> none{"Cardcast"};
    std::vector<char*> noneArgv{none[0].data()};
    ASSERT_TRUE(ParseCardcastOptions(1, noneArgv.data(), &defaults, &error));
    EXPECT_EQ(defaults.config, "/data/zorvik/confs/Vardo.ExternalMqConf.json");
    EXPECT_FALSE(defaults.configGiven);
    EXPECT_EQ(defaults.zmqId, 1);
    EXPECT_EQ(defaults.width, -1);

    CardcastOptions bad;
    std::vector<std::string> wrong{"Cardcast", "-i", "one"};
    std::vector<char*> wrongArgv{wrong[0].data(), wrong[1].data(), wrong[2].data()};
    EXPECT_FALSE(ParseCardcastOptions(3, wrongArgv.data(), &bad, &error));
    EXPECT_FALSE(error.empty());
}

TEST(VideoStateTest, TheFirstReportFixesVideoAndALaterChangeEndsTheRun)
{
    struct Step
    {
        const char* text;
        bool parsed;
        bool identified;
        bool endRun;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"no video, clock locked", {{R"({"IsVideoEnabled":0,"ClockSignalStatus":1})", true, true, false}}},
        {"no video, clock unlocked", {{R"({"IsVideoEnabled":0,"ClockSignalStatus":0})", true, false, false}}},
        {"video with a format", {{R"({"IsVideoEnabled":1,"VidSignalStatusStr":"1080p50"})", true, true, false}}},
        {"video only locked", {{R"({"IsVideoEnabled":1,"VidSignalStatusStr":"Signal Locked"})", true, false, false}}},
        {"not JSON is ignored", {{"garbage", false, false, false}, {"[1]", false, false, false}}},
        {"a toggle after the first report",
         {{R"({"IsVideoEnabled":0,"ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":1,"ClockSignalStatus":1})", true, true, true}}},
        {"a report without 0 or 1 is neither the run's kind nor a toggle",
         {{R"({"ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":0,"ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":17,"ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":-1,"ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":"1","ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":null,"ClockSignalStatus":1})", true, true, false},
          {R"({"IsVideoEnabled":1,"ClockSignalStatus":1})", true, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cVideoState video;
        for (const Step& s : c.steps) {
            bool endRun = false;
            EXPECT_EQ(video.HandleStreamingStatus(s.text, false, &endRun), s.parsed) << s.text;
            EXPECT_EQ(video.VideoIdentified(), s.identified) << s.text;
            EXPECT_EQ(endRun, s.endRun) << s.text;
        }
    }
}

// The main thread decides on video from VideoReady while the data stream's
// thread handles the reports (the ThreadSanitizer build checks the sharing).
TEST(VideoStateTest, TheMainThreadReadsReadinessWhileAStreamThreadHandlesReports)
{
    cVideoState video;
    std::atomic<bool> seenReady{false};
    std::thread mainThread([&] {
        seenReady.store(WaitUntil([&] { return video.VideoReady(); }, Millis(10000), Millis(1)));
    });
    bool endRun = false;
    EXPECT_TRUE(video.HandleStreamingStatus(R"({"IsVideoEnabled":1,"VidSignalStatusStr":"1080p50",)"
                                            R"("VidEncodedStatus":597,"OutStreamBitRate":"800",)"
                                            R"("OutStreamResolution":"640x360"})",
                                            false, &endRun));
    mainThread.join();
    EXPECT_TRUE(seenReady.load());
    EXPECT_EQ(video.Bitrate(), 800);
    EXPECT_EQ(video.Width(), 640);
    EXPECT_EQ(video.Height(), 360);
}

TEST(VideoStateTest, TheStatusRecordTakesTheReportsMembers)
{
    cVideoState video;
    video.SetInitialOutput(512, 640, 480);
    bool endRun = false;
    ASSERT_TRUE(video.HandleStreamingStatus(
        R"({"IsVideoEnabled":0,"ClockSignalStatus":1,"SignalStatusStr":"48 kHz","VidHdrStatus":3})", false, &endRun));
    const auto status = video.Status();
    EXPECT_EQ(status.clockSignalStatus, 1);
    EXPECT_EQ(status.signalStatus, "48 kHz");
    EXPECT_EQ(status.hdr, 3);
    EXPECT_EQ(status.bitrate, 512);
    EXPECT_EQ(status.width, 640);
    EXPECT_EQ(status.height, 480);
    // An SDI report without a format takes the identification back.
    EXPECT_TRUE(video.HandleProbeSdiStatus(R"({"IsVideoEnabled":0,"VidSignalStatusStr":"Signal Unlocked"})", false, &endRun));
    EXPECT_FALSE(video.VideoIdentified());
    EXPECT_FALSE(endRun);
    // One without 0 or 1 toggles nothing.
    for (const char* text : {R"({"IsVideoEnabled":2})", R"({"IsVideoEnabled":true})", R"({"Slot":1})"}) {
        EXPECT_TRUE(video.HandleProbeSdiStatus(text, false, &endRun));
        EXPECT_FALSE(endRun) << text;
    }
    EXPECT_TRUE(video.HandleProbeSdiStatus(R"({"IsVideoEnabled":1})", false, &endRun));
    EXPECT_TRUE(endRun);
    EXPECT_TRUE(ConcreteVideoSignal("720p60"));
    EXPECT_FALSE(ConcreteVideoSignal("Signal Locked"));
    EXPECT_FALSE(ConcreteVideoSignal(""));
}

} // namespace
