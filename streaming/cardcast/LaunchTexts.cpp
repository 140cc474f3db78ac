#include "LaunchTexts.h"

#include <gst/audio/audio.h>
#include <gst/base/gstaggregator.h>
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cardcast {

namespace {

// The card's capture text; the simulated form replaces only its source.
constexpr const char* kCardCaptureSource = " alsasrc  device=hw:0,1 !";
constexpr const char* kSimCaptureSource = " simcardaudiosrc channels=8 do-timestamp=true ! audioconvert !";
constexpr const char* kCaptureRest =
    " audio/x-raw,rate=48000,channels=8,layout=interleaved, format=S24_32LE ! deinterleave name=d  "
    "d.src_0 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i0.sink_0  "
    "d.src_1 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i0.sink_1   "
    "interleave name=i0      ! appsink name=sink0 emit-signals=true max-buffers=1 drop=true  "
    "d.src_2 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i1.sink_0  "
    "d.src_3 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i1.sink_1   "
    "audiointerleave name=i1 ! appsink name=sink2 emit-signals=true max-buffers=1 drop=true  "
    "d.src_4 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i2.sink_0  "
    "d.src_5 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i2.sink_1   "
    "audiointerleave name=i2 ! appsink name=sink1 emit-signals=true max-buffers=1 drop=true  "
    "d.src_6 ! audio/x-raw, channel-mask=(bitmask)0x1 ! queue leaky=2 ! i3.sink_0  "
    "d.src_7 ! audio/x-raw, channel-mask=(bitmask)0x2 ! queue  ! i3.sink_1   "
    "audiointerleave name=i3 ! appsink name=sink3 emit-signals=true max-buffers=1 drop=true ";

constexpr const char* kCardVideoCapture =
    "v4l2src name=v4l2source device=/dev/video0 io-mode=4  ! videoconvert ! videorate ! capsfilter "
    "name=filterXRaw ! videoconvert ! capsfilter name=filterXEncIn ! queue max-size-buffers=1 max-size-time=0 ! "
    "omxh264enc name=omxh264encoder gop-length=15 b-frames=0 qp-mode=auto target-bitrate=%d control-rate=2 "
    "periodicty-idr=15 interval-intraframes=15 ! capsfilter name=filterxh264 ! appsink name=videosink "
    "max-buffers=2 drop=true emit-signals=true sync=false";
// openh264enc takes I420 only: the NV12 input filter is left out (the code
// sets it only when present) and its bitrate is in bit/s. The gate (unitsim)
// fails the state changes a test tells it to, as a capture device may.
constexpr const char* kSimVideoCapture =
    "videotestsrc name=v4l2source is-live=true ! simvideogate ! videoconvert ! videorate ! capsfilter "
    "name=filterXRaw ! videoconvert ! queue max-size-buffers=1 max-size-time=0 ! openh264enc "
    "name=omxh264encoder gop-size=15 bitrate=%d000 ! capsfilter name=filterxh264 ! appsink name=videosink "
    "max-buffers=2 drop=true emit-signals=true sync=false";

} // namespace

Platform PlatformFromEnvironment()
{
    const char* sim = getenv("UNIT_SIM");
    return sim != nullptr && sim[0] != '\0' && strcmp(sim, "0") != 0 ? Platform::Simulated : Platform::Card;
}

std::string CaptureText(Platform platform)
{
    return std::string(platform == Platform::Card ? kCardCaptureSource : kSimCaptureSource) + kCaptureRest;
}

std::string VideoCaptureText(Platform platform, int bitrate)
{
    char text[1024];
    snprintf(text, sizeof(text), platform == Platform::Card ? kCardVideoCapture : kSimVideoCapture, bitrate);
    return text;
}

std::string VideoWebRtcText()
{
    return "webrtcbin name=webrtcbin appsrc name=video_appsrc is-live=true do-timestamp=true format=time ! queue "
           "max-size-buffers=1 leaky=2 ! h264parse ! rtph264pay ! application/x-rtp,media=video,encoding-name=H264 ! "
           "webrtcbin.";
}

std::string AudioWebRtcText()
{
    return " webrtcbin name=webrtcbin appsrc name=src is-live=true do-timestamp=true  format=time ! audioconvert !  "
           "opusenc  bitrate-type=1  complexity=0 ! opusparse ! rtpopuspay ! webrtcbin.";
}

std::string DataWebRtcText()
{
    return " webrtcbin name=webrtcbin audiotestsrc wave=silence num-buffers=-1 ! audioconvert ! audioresample ! queue "
           "! opusenc  complexity=0 ! opusparse ! rtpopuspay ! webrtcbin.";
}

std::string WebRtcText(int streamNumber)
{
    return streamNumber == 0 ? VideoWebRtcText() : streamNumber == 5 ? DataWebRtcText() : AudioWebRtcText();
}

std::string RawVideoCaps(Platform platform, int width, int height)
{
    char text[160];
    snprintf(text, sizeof(text), "video/x-raw, width=(int)%d, height=(int)%d, framerate=30/1, format=%s", width,
             height, platform == Platform::Card ? "NV12" : "I420");
    return text;
}

std::string H264Caps(int width, int height)
{
    char text[200];
    snprintf(text, sizeof(text),
             "video/x-h264,profile=constrained-baseline,width=(int)%d, height=(int)%d,framerate=30/1, "
             "stream-format=byte-stream",
             width, height);
    return text;
}

namespace {

bool IsMadeBy(GstElement* element, const char* factoryName)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != nullptr && g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), factoryName) == 0;
}

// Calls visit for each element the iterator yields.
template <typename Visit>
void ForEachElement(GstIterator* it, Visit visit)
{
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        visit(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

// Both elements take their positions as a GValueArray, an API GLib has
// deprecated but the elements' property still uses.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
bool SetLeftRight(GstElement* aggregator)
{
    GObjectClass* cls = G_OBJECT_GET_CLASS(aggregator);
    if (g_object_class_find_property(cls, "channel-positions") == nullptr ||
        g_object_class_find_property(cls, "channel-positions-from-input") == nullptr)
        return false;
    GValueArray* positions = g_value_array_new(2);
    GValue position = G_VALUE_INIT;
    g_value_init(&position, GST_TYPE_AUDIO_CHANNEL_POSITION);
    for (GstAudioChannelPosition p : {GST_AUDIO_CHANNEL_POSITION_FRONT_LEFT, GST_AUDIO_CHANNEL_POSITION_FRONT_RIGHT}) {
        g_value_set_enum(&position, p);
        g_value_array_append(positions, &position);
    }
    g_value_unset(&position);
    g_object_set(aggregator, "channel-positions-from-input", FALSE, "channel-positions", positions, nullptr);
    g_value_array_free(positions);
    return true;
}
G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace

void PaceSilentTrack(GstElement* pipeline)
{
    ForEachElement(gst_bin_iterate_sources(GST_BIN(pipeline)), [](GstElement* element) {
        if (IsMadeBy(element, "audiotestsrc"))
            g_object_set(element, "is-live", TRUE, nullptr);
    });
}

bool PositionCapturePairs(GstElement* pipeline)
{
    int found = 0;
    int positioned = 0;
    ForEachElement(gst_bin_iterate_recurse(GST_BIN(pipeline)), [&](GstElement* element) {
        if (!IsMadeBy(element, "interleave") && !IsMadeBy(element, "audiointerleave"))
            return;
        ++found;
        if (SetLeftRight(element))
            ++positioned;
    });
    return found > 0 && positioned == found;
}

bool StartPairsAtTheirFirstInput(GstElement* pipeline)
{
    int found = 0;
    int set = 0;
    ForEachElement(gst_bin_iterate_recurse(GST_BIN(pipeline)), [&](GstElement* element) {
        if (!IsMadeBy(element, "audiointerleave"))
            return;
        ++found;
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "start-time-selection") == nullptr)
            return;
        g_object_set(element, "start-time-selection", GST_AGGREGATOR_START_TIME_SELECTION_FIRST, nullptr);
        ++set;
    });
    return found > 0 && set == found;
}

namespace {

// Answers a caps query going out of an interleave with its sink's answer
// (the caps in data) to the query's filter, as a sink does.
GstPadProbeReturn AnswerAsTheSink(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* filter = nullptr;
    gst_query_parse_caps(query, &filter);
    GstCaps* own = static_cast<GstCaps*>(data);
    GstCaps* result =
        filter != nullptr ? gst_caps_intersect_full(filter, own, GST_CAPS_INTERSECT_FIRST) : gst_caps_ref(own);
    gst_query_set_caps_result(query, result);
    gst_caps_unref(result);
    return GST_PAD_PROBE_HANDLED;
}

// The interleave's output answered at its own pad, with what its sink
// answers now, before any thread but the caller's runs the pipeline. False
// when the output does not go straight into a sink.
bool AnswerForTheSink(GstElement* interleave)
{
    GstPad* out = gst_element_get_static_pad(interleave, "src");
    GstPad* in = out != nullptr ? gst_pad_get_peer(out) : nullptr;
    GstElement* sink = in != nullptr ? gst_pad_get_parent_element(in) : nullptr;
    const bool answered = sink != nullptr && GST_OBJECT_FLAG_IS_SET(sink, GST_ELEMENT_FLAG_SINK);
    if (answered) {
        const auto before = static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH);
        gst_pad_add_probe(out, before, AnswerAsTheSink, gst_pad_query_caps(in, nullptr),
                          reinterpret_cast<GDestroyNotify>(gst_caps_unref));
    }
    if (sink != nullptr)
        gst_object_unref(sink);
    if (in != nullptr)
        gst_object_unref(in);
    if (out != nullptr)
        gst_object_unref(out);
    return answered;
}

} // namespace

bool AnswerInterleavesForTheirSinks(GstElement* pipeline)
{
    bool answered = true;
    ForEachElement(gst_bin_iterate_recurse(GST_BIN(pipeline)), [&](GstElement* element) {
        if (IsMadeBy(element, "interleave"))
            answered = AnswerForTheSink(element) && answered;
    });
    return answered;
}

namespace {

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A caps filter's text starts with a media type ("audio/x-raw, ...").
bool IsCaps(const std::string& link)
{
    const std::string text = Trimmed(link);
    return text.substr(0, text.find_first_of(", ")).find('/') != std::string::npos;
}

// A text between two '!' that ends with a pad reference ("d.src_0").
bool EndsWithPadReference(const std::string& link)
{
    const std::string text = Trimmed(link);
    const std::string last = text.substr(text.find_last_of(' ') == std::string::npos ? 0 : text.find_last_of(' ') + 1);
    return last.find('.') != std::string::npos && last.find('=') == std::string::npos;
}

// A pad a launch text names may not exist when the text is parsed (the
// deinterleave's pads appear with its first buffer): gst_parse links it
// when it appears, on the streaming thread. For a link with a caps filter
// it then adds a capsfilter to the pipeline for every such link still
// waiting and removes those that do not fit the new pad (36 added and 28
// removed for the capture's eight pads), and one removed after it had
// begun to play is disposed playing (a GStreamer-CRITICAL in the log).
// Written as a capsfilter element of its own, the same filter is made with
// the text and the late pad only needs linking: the pipeline's elements
// never change once it is made. (The text holds no quoted '!'.)
std::string WithFiltersAsElements(const std::string& text)
{
    std::string result;
    size_t start = 0;
    std::string previous;
    for (;;) {
        const size_t end = text.find('!', start);
        const std::string link = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        result += start > 0 && IsCaps(link) && EndsWithPadReference(previous)
                      ? " capsfilter caps=\"" + Trimmed(link) + "\" "
                      : link;
        if (end == std::string::npos)
            return result;
        result += '!';
        previous = link;
        start = end + 1;
    }
}

} // namespace

bool PlayCapture(GstElement* pipeline)
{
    GstPad* gate = nullptr;
    ForEachElement(gst_bin_iterate_recurse(GST_BIN(pipeline)), [&](GstElement* element) {
        if (gate == nullptr && IsMadeBy(element, "deinterleave"))
            gate = gst_element_get_static_pad(element, "sink");
    });
    const gulong hold =
        gate == nullptr ? 0
                        : gst_pad_add_probe(gate, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
                                            [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; },
                                            nullptr, nullptr);
    const bool playing = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (gate != nullptr) {
        if (hold != 0)
            gst_pad_remove_probe(gate, hold);
        gst_object_unref(gate);
    }
    return playing;
}

GstElement* LaunchCapture(Platform platform, std::string* error)
{
    GError* failure = nullptr;
    GstElement* pipeline = gst_parse_launch(WithFiltersAsElements(CaptureText(platform)).c_str(), &failure);
    if (pipeline == nullptr || failure != nullptr) {
        *error = failure != nullptr ? failure->message : "capture pipeline not created";
        g_clear_error(&failure);
        if (pipeline != nullptr)
            gst_object_unref(pipeline);
        return nullptr;
    }
    const char* unfit = !PositionCapturePairs(pipeline)            ? "capture pairs cannot be positioned left-right"
                        : !StartPairsAtTheirFirstInput(pipeline)   ? "capture pairs cannot wait for their first input"
                        : !AnswerInterleavesForTheirSinks(pipeline) ? "capture pairs do not feed their sinks"
                                                                   : nullptr;
    if (unfit != nullptr) {
        *error = unfit;
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

} // namespace cardcast
