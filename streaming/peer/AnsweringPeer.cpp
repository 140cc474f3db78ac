/*
 * Answers a WebRTC offer with a webrtcbin pipeline and records what then arrives. TakeOffer sets
 * the remote description; its promise leads to OnRemoteSet, which asks for an answer, and that
 * promise leads to OnAnswerCreated, which sends the answer through mSend. Received pads get a
 * decoder bin ending in an appsink, whose samples reach OnFrame, or OnSample and Measure.
 * Callbacks come on GStreamer's threads, so what they share with the getters is kept under mLock.
 * Start must succeed before TakeOffer or TakeCandidate, which both use mpWebrtc.
 */
#include "AnsweringPeer.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <cmath>

namespace streampeer {

namespace {

// A buffer whose loudest channel is above this starts a tone; one below the
// lower mark counts as silence (the hysteresis keeps Opus' noise floor from
// counting as a new onset).
constexpr double kToneDb = -40.0;
// SoundingLevels uses this mark too. A buffer at -50 dB lies between the two marks: it neither
// starts a tone nor ends one.
constexpr double kSilenceDb = -60.0;
// Buffers of levels kept per channel (a minute of 20 ms buffers).
constexpr size_t kKeptBuffers = 3000;

// The median of the buffers' levels; -200 dB without any.
double Median(std::vector<double> values)
{
    if (values.empty())
        return -200.0;
    // Only the element at size / 2 has to land in its sorted place. With an even count that is the
    // upper of the middle two: -50, -40, -30, -20 gives -30. The vector is a copy or moved in, so
    // the reordering does not disturb the stored levels, which are matched to mBufferLoudest by
    // index.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::string JsonText(JsonBuilder* builder)
{
    // The root and the generated text belong to this function and are released here; the builder
    // stays the caller's to unref.
    JsonNode* root = json_builder_get_root(builder);
    JsonGenerator* generator = json_generator_new();
    json_generator_set_root(generator, root);
    gchar* text = json_generator_to_data(generator, nullptr);
    std::string result(text);
    g_free(text);
    g_object_unref(generator);
    json_node_unref(root);
    return result;
}

} // namespace

// The description stays the caller's: OnAnswerCreated still reads the SDP from it afterwards and
// then frees it.
void SetDescription(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* description)
{
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc, signal, description, promise);
    // Nobody waits for the outcome. Once interrupted, the promise discards a reply that comes
    // later.
    gst_promise_interrupt(promise);
    gst_promise_unref(promise);
}

cAnsweringPeer::cAnsweringPeer(std::string streamId, SendFn send)
    : mStreamId(std::move(streamId)), mSend(std::move(send))
{
}

cAnsweringPeer::~cAnsweringPeer()
{
    if (mpPipeline != nullptr) {
        // Going to NULL stops the streaming threads first, so that no sample callback is still at
        // work on this object while its members go away.
        gst_element_set_state(mpPipeline, GST_STATE_NULL);
        g_signal_handlers_disconnect_by_data(mpWebrtc, this);
        GstBus* bus = gst_element_get_bus(mpPipeline);
        // The bus can outlive this object for as long as somebody holds a reference; without its
        // handler a late message no longer reaches the peer.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mpChannel != nullptr) {
            // This gives back the reference OnDataChannel took. The handler goes first, since
            // webrtcbin may hold the channel for longer and would call into a destroyed peer.
            g_signal_handlers_disconnect_by_data(mpChannel, this);
            g_object_unref(mpChannel);
            mpChannel = nullptr;
        }
    }
    if (mpWebrtc != nullptr)
        gst_object_unref(mpWebrtc);
    if (mpPipeline != nullptr)
        gst_object_unref(mpPipeline);
}

bool cAnsweringPeer::Start()
{
    mpPipeline = gst_pipeline_new("answering");
    GstElement* webrtc = gst_element_factory_make("webrtcbin", "answer");
    if (mpPipeline == nullptr || webrtc == nullptr) {
        mErrors.push_back("webrtcbin is not installed");
        return false;
    }
    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    gst_bin_add(GST_BIN(mpPipeline), webrtc);
    // gst_bin_add takes over the floating reference, so the pipeline owns the element. This second
    // reference is the peer's own and is released in the destructor.
    mpWebrtc = GST_ELEMENT(gst_object_ref(webrtc));
    // The handlers and the bus handler are in place before the pipeline plays, so an early
    // candidate, pad or error is not missed.
    g_signal_connect(mpWebrtc, "on-ice-candidate", G_CALLBACK(OnIceCandidate), this);
    g_signal_connect(mpWebrtc, "pad-added", G_CALLBACK(OnPadAdded), this);
    g_signal_connect(mpWebrtc, "on-data-channel", G_CALLBACK(OnDataChannel), this);
    GstBus* bus = gst_element_get_bus(mpPipeline);
    gst_bus_set_sync_handler(bus, OnBusMessage, this, nullptr);
    gst_object_unref(bus);
    // Only an outright failure counts: a state change that is still going on asynchronously is a
    // success here.
    return gst_element_set_state(mpPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// Runs on the thread that posts the message, so errors are collected without a main loop watching
// the bus. Messages of other types are dropped unread.
GstBusSyncReply cAnsweringPeer::OnBusMessage(GstBus*, GstMessage* message, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::lock_guard<std::mutex> lock(peer->mLock);
        peer->mErrors.push_back(std::string(error->message) + (debug != nullptr ? std::string(" | ") + debug : ""));
        g_clear_error(&error);
        g_free(debug);
    }
    // A handler that answers GST_BUS_DROP has to release the message itself. Dropping also keeps
    // messages from piling up in a queue nobody reads.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void cAnsweringPeer::TakeOffer(const std::string& sdp)
{
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new_from_text(sdp.c_str(), &message);
    if (message == nullptr) {
        std::lock_guard<std::mutex> lock(mLock);
        mErrors.push_back("offer SDP does not parse");
        return;
    }
    // The description takes over the parsed message, so freeing the offer below frees both.
    // webrtcbin works on a copy, which is why the offer can go as soon as the signal returns.
    GstWebRTCSessionDescription* offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
    GstPromise* promise = gst_promise_new_with_change_func(OnRemoteSet, this, nullptr);
    g_signal_emit_by_name(mpWebrtc, "set-remote-description", offer, promise);
    gst_webrtc_session_description_free(offer);
}

void cAnsweringPeer::OnRemoteSet(GstPromise* promise, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    // TakeOffer leaves its promise to this callback, which therefore holds the reference to drop.
    // OnAnswerCreated does the same with the promise made here.
    gst_promise_unref(promise);
    GstPromise* answer = gst_promise_new_with_change_func(OnAnswerCreated, peer, nullptr);
    g_signal_emit_by_name(peer->mpWebrtc, "create-answer", nullptr, answer);
}

void cAnsweringPeer::OnAnswerCreated(GstPromise* promise, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    GstWebRTCSessionDescription* answer = nullptr;
    // The reply belongs to the promise, but gst_structure_get hands out a copy of the answer, so
    // the promise can be released before the answer is used.
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply != nullptr)
        gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
    gst_promise_unref(promise);
    if (answer == nullptr) {
        std::lock_guard<std::mutex> lock(peer->mLock);
        peer->mErrors.push_back("no answer created");
        return;
    }
    SetDescription(peer->mpWebrtc, "set-local-description", answer);
    // The text is an allocation of its own and outlives the description freed on the next line. An
    // edit changes only what is sent, as the local description was set above.
    gchar* made = gst_sdp_message_as_text(answer->sdp);
    gst_webrtc_session_description_free(answer);
    const std::string sdp = peer->mEditAnswer ? peer->mEditAnswer(made) : std::string(made);
    g_free(made);

    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "command");
    json_builder_add_string_value(builder, "takeConfiguration");
    json_builder_set_member_name(builder, "streamId");
    json_builder_add_string_value(builder, peer->mStreamId.c_str());
    json_builder_set_member_name(builder, "type");
    json_builder_add_string_value(builder, "answer");
    json_builder_set_member_name(builder, "sdp");
    json_builder_add_string_value(builder, sdp.c_str());
    json_builder_end_object(builder);
    // Called without mLock, on webrtcbin's thread: the send function must not count on running on
    // the server's context.
    peer->mSend(JsonText(builder));
    g_object_unref(builder);
}

void cAnsweringPeer::TakeCandidate(unsigned label, const std::string& candidate)
{
    g_signal_emit_by_name(mpWebrtc, "add-ice-candidate", label, candidate.c_str());
}

void cAnsweringPeer::OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "command");
    json_builder_add_string_value(builder, "takeCandidate");
    json_builder_set_member_name(builder, "streamId");
    json_builder_add_string_value(builder, peer->mStreamId.c_str());
    json_builder_set_member_name(builder, "label");
    json_builder_add_int_value(builder, mline);
    json_builder_set_member_name(builder, "id");
    json_builder_add_string_value(builder, std::to_string(mline).c_str());
    json_builder_set_member_name(builder, "candidate");
    json_builder_add_string_value(builder, candidate);
    json_builder_end_object(builder);
    peer->mSend(JsonText(builder));
    g_object_unref(builder);
}

void cAnsweringPeer::OnPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    // webrtcbin can also announce sink pads; received media leaves it on source pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    // The media line's kind decides the decoder: H.264 video or Opus audio.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // The string points into the caps, so it is compared before they are released. Anything but
    // "video", a pad without caps included, takes the Opus branch.
    const char* media =
        caps != nullptr ? gst_structure_get_string(gst_caps_get_structure(caps, 0), "media") : nullptr;
    const bool video = media != nullptr && g_strcmp0(media, "video") == 0;
    if (caps != nullptr)
        gst_caps_unref(caps);
    GError* error = nullptr;
    // TRUE gives the bin a ghost pad named "sink" for the queue's open input, which is looked up
    // below. The float, interleaved caps are the layout Measure indexes, sync=false delivers
    // buffers as they come instead of by the clock, and without emit-signals=true an appsink does
    // not raise "new-sample".
    GstElement* bin = gst_parse_bin_from_description(
        video ? "queue ! rtph264depay ! h264parse ! openh264dec ! videoconvert ! video/x-raw,format=I420 ! "
                "appsink name=measure sync=false emit-signals=true"
              : "queue ! rtpopusdepay ! opusdec ! audioconvert ! audio/x-raw,format=F32LE,layout=interleaved ! "
                "appsink name=measure sync=false emit-signals=true",
        TRUE, &error);
    if (bin == nullptr) {
        std::lock_guard<std::mutex> lock(peer->mLock);
        peer->mErrors.push_back(error != nullptr ? error->message : "decoder bin failed");
        g_clear_error(&error);
        return;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "measure");
    // Connected before the bin joins the pipeline, so that the first sample already finds its
    // handler.
    g_signal_connect(sink, "new-sample", G_CALLBACK(video ? OnFrame : OnSample), peer);
    gst_object_unref(sink);
    gst_bin_add(GST_BIN(peer->mpPipeline), bin);
    // The pipeline is already running, while a newly added bin starts in NULL. It has to catch up
    // before data flows, so this comes ahead of the link.
    gst_element_sync_state_with_parent(bin);
    GstPad* sinkPad = gst_element_get_static_pad(bin, "sink");
    if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK) {
        std::lock_guard<std::mutex> lock(peer->mLock);
        peer->mErrors.push_back("cannot link the received media");
    }
    gst_object_unref(sinkPad);
}

GstFlowReturn cAnsweringPeer::OnFrame(GstElement* sink, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    // Null means the sink is at its end or has been stopped; there is nothing to count then.
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample == nullptr)
        return GST_FLOW_EOS;
    GstCaps* caps = gst_sample_get_caps(sample);
    int width = 0, height = 0;
    if (caps != nullptr) {
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width);
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height);
    }
    // The caps are borrowed from the sample, so the size is read before this. Without caps the
    // frame still counts, with a size of 0 x 0.
    gst_sample_unref(sample);
    std::lock_guard<std::mutex> lock(peer->mLock);
    ++peer->mVideo.frames;
    peer->mVideo.width = width;
    peer->mVideo.height = height;
    return GST_FLOW_OK;
}

cAnsweringPeer::Video cAnsweringPeer::VideoFrames() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mVideo;
}

GstFlowReturn cAnsweringPeer::OnSample(GstElement* sink, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample == nullptr)
        return GST_FLOW_EOS;
    GstCaps* caps = gst_sample_get_caps(sample);
    int channels = 0;
    if (caps != nullptr)
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "channels", &channels);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (channels > 0 && buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // A frame is one sample of every channel: 7680 bytes of stereo float are 7680 / (4 * 2) =
        // 960 frames, which is 20 ms at 48 kHz.
        const size_t frames = map.size / (sizeof(float) * channels);
        peer->Measure(reinterpret_cast<const float*>(map.data), frames, channels);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void cAnsweringPeer::Measure(const float* samples, size_t frames, int channels)
{
    // An empty buffer would divide by zero below, and it says nothing about the level.
    if (frames == 0)
        return;
    std::vector<double> db(channels, 0.0);
    double loudest = -200.0;
    for (int c = 0; c < channels; ++c) {
        double squares = 0.0;
        for (size_t i = 0; i < frames; ++i)
            squares += static_cast<double>(samples[i * channels + c]) * samples[i * channels + c];
        // Ten times the logarithm of the mean square equals twenty times that of the RMS: a
        // constant 0.1 has a mean square of 0.01 and gives -20 dB. The 1e-20 keeps digital silence
        // finite, at -200 dB, which is also where loudest starts.
        db[c] = 10.0 * std::log10(squares / frames + 1e-20);
        loudest = std::max(loudest, db[c]);
    }
    std::lock_guard<std::mutex> lock(mLock);
    // The first buffer, or a change in the number of channels, starts the lists afresh, because
    // rows of different widths cannot be matched up.
    if (mBufferDb.size() != static_cast<size_t>(channels)) {
        mBufferDb.assign(channels, {});
        mBufferLoudest.clear();
    }
    // The per-channel lists and mBufferLoudest grow together, so index b means the same buffer in
    // all of them. Once they are full, later buffers are not kept, but they still count in
    // mBuffers and can still mark an onset.
    if (mBufferLoudest.size() < kKeptBuffers) {
        for (int c = 0; c < channels; ++c)
            mBufferDb[c].push_back(db[c]);
        mBufferLoudest.push_back(loudest);
    }
    ++mBuffers;
    // Starting silent, buffers at -200, -30, -50, -70 and -30 dB give two onsets, at the second
    // and the fifth: -50 is not low enough to end the tone, -70 is.
    if (mbSilent && loudest > kToneDb) {
        mbSilent = false;
        mOnsets.push_back(g_get_monotonic_time());
    } else if (!mbSilent && loudest < kSilenceDb) {
        mbSilent = true;
    }
}

cAnsweringPeer::Levels cAnsweringPeer::SoundingLevels() const
{
    std::lock_guard<std::mutex> lock(mLock);
    Levels levels;
    std::vector<std::vector<double>> sounding(mBufferDb.size());
    for (size_t b = 0; b < mBufferLoudest.size(); ++b) {
        // The loudest channel decides for the whole buffer, so a quiet channel beside a sounding
        // one keeps its low levels in its own median.
        if (mBufferLoudest[b] <= kSilenceDb)
            continue;
        ++levels.buffers;
        for (size_t c = 0; c < mBufferDb.size(); ++c)
            sounding[c].push_back(mBufferDb[c][b]);
    }
    // The lists are local, so they can be moved into Median. If no buffer sounded, each known
    // channel reports -200 dB and the count is 0.
    for (std::vector<double>& values : sounding)
        levels.rmsDb.push_back(Median(std::move(values)));
    return levels;
}

cAnsweringPeer::Levels cAnsweringPeer::AudioLevels() const
{
    std::lock_guard<std::mutex> lock(mLock);
    Levels levels;
    // This counts the measured buffers since the reset, so it can exceed the kKeptBuffers that the
    // medians are taken from.
    levels.buffers = mBuffers;
    for (const std::vector<double>& values : mBufferDb)
        levels.rmsDb.push_back(Median(values));
    return levels;
}

void cAnsweringPeer::ResetLevels()
{
    std::lock_guard<std::mutex> lock(mLock);
    // The channels themselves stay, so right after a reset AudioLevels gives -200 dB for each of
    // them. mbSilent and the onsets are left alone: a tone that goes on across the reset is not a
    // new onset.
    for (auto& values : mBufferDb)
        values.clear();
    mBufferLoudest.clear();
    mBuffers = 0;
}

std::vector<int64_t> cAnsweringPeer::Onsets() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mOnsets;
}

void cAnsweringPeer::OnDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    g_signal_connect(channel, "on-message-string", G_CALLBACK(OnMessageString), peer);
    std::lock_guard<std::mutex> lock(peer->mLock);
    if (peer->mpChannel != nullptr) {
        peer->mErrors.push_back("a second data channel was opened");
        return;
    }
    // The signal only lends the channel; this reference keeps it for SendViewerText and the
    // destructor.
    peer->mpChannel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel));
}

void cAnsweringPeer::OnMessageString(GstWebRTCDataChannel*, gchar* text, gpointer self)
{
    auto* peer = static_cast<cAnsweringPeer*>(self);
    // Taken before the lock, so that waiting for a reader does not shift the arrival time.
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(peer->mLock);
    // Both lists are extended under the same lock, so entry i of one belongs to entry i of the
    // other. A null text is kept as an empty record.
    peer->mRecords.emplace_back(text != nullptr ? text : "");
    peer->mRecordArrivals.push_back(now);
}

bool cAnsweringPeer::HasDataChannel() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mpChannel != nullptr;
}

std::vector<std::string> cAnsweringPeer::Records() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRecords;
}

std::vector<std::chrono::steady_clock::time_point> cAnsweringPeer::RecordArrivals() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRecordArrivals;
}

bool cAnsweringPeer::SendViewerText(const std::string& text)
{
    GstWebRTCDataChannel* channel = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mpChannel == nullptr)
            return false;
        // With a reference of its own the text can be sent outside mLock, which OnMessageString
        // and the other callbacks also need. True means that the text was handed to the channel,
        // not that it arrived.
        channel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(mpChannel));
    }
    g_signal_emit_by_name(channel, "send-string", text.c_str());
    g_object_unref(channel);
    return true;
}

std::vector<std::string> cAnsweringPeer::Errors() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mErrors;
}

} // namespace streampeer
