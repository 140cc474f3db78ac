/*
 * Runs a capture pipeline built from a launch text and copies its encoded samples into another
 * pipeline's application source. Start builds, configures and plays it; OnNewSample then forwards
 * samples on a streaming thread, while OnBus reports errors to the callback. The reconfigurations
 * share one path: stop to NULL, change element properties, play again. The source pointer and the
 * sample counter are shared between threads and guarded by mLock. Start clears the source, so
 * SetSource has to be called after it.
 */
#include "VideoCapture.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

namespace cardcast {

namespace {

// The lookup returns a new reference and the property takes its own on the caps, so both are
// released here.
void SetFilterCaps(GstElement* pipeline, const char* name, const std::string& text)
{
    GstElement* filter = gst_bin_get_by_name(GST_BIN(pipeline), name);
    if (filter == nullptr)
        return; // "filterXEncIn" is absent where the encoder takes the raw format
    GstCaps* caps = gst_caps_from_string(text.c_str());
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(filter);
}

} // namespace

bool cVideoCapture::Start(Platform platform, int width, int height, int bitrate, Failure onFailure,
                          std::string* error)
{
    // Lets Start be called again on a running capture; it also drops the current source.
    Stop();
    mPlatform = platform;
    mOnFailure = std::move(onFailure);
    GError* failure = nullptr;
    // gst_parse_launch may return a pipeline and an error together; that counts as a failure, and
    // Stop releases the partial pipeline.
    mpPipeline = gst_parse_launch(VideoCaptureText(platform, bitrate).c_str(), &failure);
    if (mpPipeline == nullptr || failure != nullptr) {
        *error = failure != nullptr ? failure->message : "video capture not built";
        // Must follow the copy into *error, because the message text belongs to the GError.
        g_clear_error(&failure);
        Stop();
        return false;
    }
    SetCaps(width, height);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(mpPipeline), "videosink");
    if (sink == nullptr) {
        *error = "no videosink";
        Stop();
        return false;
    }
    // The callback gets a bare this, so the pipeline must be stopped before the object goes; the
    // destructor does that through Stop.
    g_signal_connect(sink, "new-sample", G_CALLBACK(OnNewSample), this);
    gst_object_unref(sink);
    GstBus* bus = gst_element_get_bus(mpPipeline);
    mBusWatch = gst_bus_add_watch(bus, OnBus, this);
    // The watch keeps its own reference to the bus.
    gst_object_unref(bus);
    if (!ToState(GST_STATE_PLAYING)) {
        *error = "video capture does not play";
        Stop();
        return false;
    }
    return true;
}

void cVideoCapture::Stop()
{
    // Clearing the source first waits on mLock for a sample being pushed, and later samples are
    // dropped. Going to NULL then ends the streaming threads before the pipeline is released. Each
    // step tolerates a capture that was never started or only partly built.
    SetSource(nullptr);
    if (mpPipeline != nullptr)
        gst_element_set_state(mpPipeline, GST_STATE_NULL);
    if (mBusWatch != 0)
        g_source_remove(mBusWatch);
    mBusWatch = 0;
    if (mpPipeline != nullptr)
        gst_object_unref(mpPipeline);
    mpPipeline = nullptr;
}

void cVideoCapture::SetSource(GstElement* appsrc)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mpSource != nullptr)
        gst_object_unref(mpSource);
    // Takes a reference of its own; the caller keeps and releases its own one.
    mpSource = appsrc != nullptr ? GST_ELEMENT(gst_object_ref(appsrc)) : nullptr;
}

uint64_t cVideoCapture::Forwarded() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mForwarded;
}

void cVideoCapture::SetCaps(int width, int height)
{
    const std::string raw = RawVideoCaps(mPlatform, width, height);
    SetFilterCaps(mpPipeline, "filterXRaw", raw);
    SetFilterCaps(mpPipeline, "filterXEncIn", raw);
    SetFilterCaps(mpPipeline, "filterxh264", H264Caps(width, height));
}

bool cVideoCapture::ToState(GstState state)
{
    // ASYNC and NO_PREROLL, the usual answers of live pipelines, count as success.
    return gst_element_set_state(mpPipeline, state) != GST_STATE_CHANGE_FAILURE;
}

bool cVideoCapture::Playing() const
{
    if (mpPipeline == nullptr)
        return false;
    GstState current = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
    // A zero timeout makes this a poll that does not block. A pipeline still on its way, say
    // current PAUSED and pending PLAYING, counts as playing.
    gst_element_get_state(mpPipeline, &current, &pending, 0);
    return current == GST_STATE_PLAYING || pending == GST_STATE_PLAYING;
}

template <class Change>
cVideoCapture::Outcome cVideoCapture::Reconfigure(Change change)
{
    if (!Playing())
        return Outcome::NotPlaying;
    // If NULL fails, change is not applied; if only PLAYING fails afterwards, the change stays set
    // on the elements.
    if (!ToState(GST_STATE_NULL))
        return Outcome::NullFailed;
    change();
    return ToState(GST_STATE_PLAYING) ? Outcome::Done : Outcome::PlayingFailed;
}

cVideoCapture::Outcome cVideoCapture::Restart()
{
    return Reconfigure([] {});
}

cVideoCapture::Outcome cVideoCapture::SetResolution(int width, int height)
{
    return Reconfigure([this, width, height] { SetCaps(width, height); });
}

cVideoCapture::Outcome cVideoCapture::SetBitrate(int bitrate)
{
    // The reference is held across the restart and released after it, whatever the outcome.
    GstElement* encoder = mpPipeline != nullptr ? gst_bin_get_by_name(GST_BIN(mpPipeline), "omxh264encoder") : nullptr;
    if (encoder == nullptr)
        return Outcome::NotPlaying;
    // A bitrate of 4000 is set as 4000 on the card and as 4000000 on the software encoder. The
    // casts matter because g_object_set is variadic and converts nothing.
    const Outcome outcome = Reconfigure([this, encoder, bitrate] {
        // The card's encoder takes kbit/s, the software one bit/s.
        if (mPlatform == Platform::Card)
            g_object_set(encoder, "target-bitrate", static_cast<guint>(bitrate), nullptr);
        else
            g_object_set(encoder, "bitrate", static_cast<guint>(bitrate) * 1000u, nullptr);
    });
    gst_object_unref(encoder);
    return outcome;
}

GstFlowReturn cVideoCapture::OnNewSample(GstElement* sink, gpointer data)
{
    auto* self = static_cast<cVideoCapture*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    // Null means end of stream or a stopped sink.
    if (sample == nullptr)
        return GST_FLOW_ERROR;
    // Held through the push, so SetSource cannot release the source while it is in use.
    std::lock_guard<std::mutex> lock(self->mLock);
    // Without a source the sample is dropped uncounted and the capture keeps flowing.
    if (self->mpSource != nullptr) {
        // The source stamps buffers on arrival (do-timestamp).
        GstBuffer* buffer = gst_buffer_copy(gst_sample_get_buffer(sample));
        // The copy has its own metadata, so clearing its times leaves the pulled sample untouched.
        GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        GstSample* restamped = gst_sample_new(buffer, gst_sample_get_caps(sample), nullptr, nullptr);
        // The new sample holds its own reference to the buffer, and the push below takes no
        // ownership of the sample, so both are released here.
        gst_buffer_unref(buffer);
        gst_app_src_push_sample(GST_APP_SRC(self->mpSource), restamped);
        gst_sample_unref(restamped);
        ++self->mForwarded;
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

gboolean cVideoCapture::OnBus(GstBus*, GstMessage* message, gpointer data)
{
    auto* self = static_cast<cVideoCapture*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const std::string text = error != nullptr ? error->message : "video capture error";
        g_clear_error(&error);
        if (self->mOnFailure)
            self->mOnFailure(text);
    }
    // TRUE keeps the watch installed for further messages.
    return TRUE;
}

} // namespace cardcast
