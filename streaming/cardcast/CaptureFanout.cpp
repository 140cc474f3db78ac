#include "CaptureFanout.h"

#include "Console.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

namespace cardcast {

namespace {

// How long a stop waits for a start under way to end (Stop).
constexpr GstClockTime kStartSettleNs = 500 * GST_MSECOND;

} // namespace

bool cCaptureFanout::Start(Platform platform, FailureHandler onFailure, std::string* error)
{
    mOnFailure = std::move(onFailure);
    mpPipeline = LaunchCapture(platform, error);
    if (mpPipeline == nullptr)
        return false;
    for (int i = 0; i < kSinks; ++i) {
        const std::string name = "sink" + std::to_string(i);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(mpPipeline), name.c_str());
        if (sink == nullptr) {
            *error = "capture pipeline has no " + name;
            Stop();
            return false;
        }
        mSlots[i] = Slot{this, i};
        g_signal_connect(sink, "new-sample", G_CALLBACK(OnNewSample), &mSlots[i]);
        gst_object_unref(sink);
    }
    GstBus* bus = gst_element_get_bus(mpPipeline);
    mBusWatch = gst_bus_add_watch(bus, OnBus, this);
    gst_object_unref(bus);
    if (!PlayCapture(mpPipeline)) {
        *error = "capture pipeline does not play";
        Stop();
        return false;
    }
    return true;
}

void cCaptureFanout::Stop()
{
    ClearSources();
    if (mpPipeline == nullptr)
        return;
    // A stop early in the start finds the pipeline on its way to playing,
    // its streaming threads still negotiating: the caps they set notify up
    // the pipeline under its elements' locks, and the set to NULL, walking
    // the same elements, deadlocked with them now and then (about one stop
    // in 35 there). The way to playing is let to end first, for a while at
    // most; a pipeline already playing or failed answers at once.
    (void)gst_element_get_state(mpPipeline, nullptr, nullptr, kStartSettleNs);
    gst_element_set_state(mpPipeline, GST_STATE_NULL);
    if (mBusWatch != 0)
        g_source_remove(mBusWatch);
    mBusWatch = 0;
    gst_object_unref(mpPipeline);
    mpPipeline = nullptr;
    CONSOLE("Audio capture stopped");
}

void cCaptureFanout::SetSource(int stream, GstElement* appsrc)
{
    if (stream < 1 || stream > kSinks)
        return;
    GstElement* held = appsrc != nullptr ? GST_ELEMENT(gst_object_ref(appsrc)) : nullptr;
    if (held != nullptr) {
        GstCaps* caps = StreamCaps();
        g_object_set(held, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    GstElement* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        old = mpSources[stream - 1];
        mpSources[stream - 1] = held;
    }
    if (old != nullptr)
        gst_object_unref(old);
}

void cCaptureFanout::ClearSource(int stream)
{
    SetSource(stream, nullptr);
}

void cCaptureFanout::ClearSources()
{
    for (int n = 1; n <= kSinks; ++n)
        ClearSource(n);
}

unsigned long cCaptureFanout::Forwarded(int stream)
{
    std::lock_guard<std::mutex> lock(mLock);
    return stream >= 1 && stream <= kSinks ? mForwarded[stream - 1] : 0;
}

GstCaps* cCaptureFanout::StreamCaps()
{
    return gst_caps_from_string("audio/x-raw, format=(string)S24_32LE, layout=(string)interleaved, rate=(int)48000, "
                                "channels=(int)2, channel-mask=(bitmask)0x3");
}

namespace {

// The layout of StreamCaps(), its left-right positions included: the
// samples of an unpositioned pair may be in either order.
bool IsStreamLayout(GstCaps* caps)
{
    if (caps == nullptr || gst_caps_get_size(caps) != 1)
        return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int rate = 0;
    int channels = 0;
    guint64 mask = 0;
    return gst_structure_has_name(s, "audio/x-raw") && g_strcmp0(gst_structure_get_string(s, "format"), "S24_32LE") == 0 &&
           g_strcmp0(gst_structure_get_string(s, "layout"), "interleaved") == 0 &&
           gst_structure_get_int(s, "rate", &rate) && rate == 48000 &&
           gst_structure_get_int(s, "channels", &channels) && channels == 2 &&
           gst_structure_get(s, "channel-mask", GST_TYPE_BITMASK, &mask, nullptr) && mask == 0x3;
}

} // namespace

bool cCaptureFanout::Forward(GstSample* sample, GstElement* appsrc)
{
    GstBuffer* original = gst_sample_get_buffer(sample);
    if (original == nullptr || !IsStreamLayout(gst_sample_get_caps(sample)))
        return false;
    // The source stamps buffers on arrival (do-timestamp): the capture's own
    // times are cleared on a copy of the buffer's metadata.
    GstBuffer* buffer = gst_buffer_copy(original);
    GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer); // takes the buffer
    return true;
}

GstFlowReturn cCaptureFanout::OnNewSample(GstElement* sink, gpointer data)
{
    auto* slot = static_cast<Slot*>(data);
    cCaptureFanout* self = slot->owner;
    std::lock_guard<std::mutex> lock(self->mLock);
    GstElement* source = self->mpSources[slot->index];
    if (source == nullptr)
        return GST_FLOW_OK; // the sink keeps its newest buffer
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample == nullptr)
        return GST_FLOW_ERROR;
    if (Forward(sample, source))
        ++self->mForwarded[slot->index];
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

gboolean cCaptureFanout::OnBus(GstBus*, GstMessage* message, gpointer data)
{
    auto* self = static_cast<cCaptureFanout*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const std::string text = error != nullptr ? error->message : "capture error";
        const std::string detail = debug != nullptr ? debug : "none";
        g_clear_error(&error);
        g_free(debug);
        if (self->mOnFailure)
            self->mOnFailure(text, detail);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        if (self->mOnFailure)
            self->mOnFailure("end of stream", "none");
    }
    return TRUE;
}

} // namespace cardcast
