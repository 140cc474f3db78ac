/*
 * Generates a live multichannel sine tone, paced by the machine's monotonic clock, as a GStreamer
 * push source with a stereo subtype for the DMA capture. Create is the centre: it copies the
 * settings, works out which block of samples is due, waits in WaitUntil until that block would
 * have been captured, then computes it. Other threads may set properties or call Unlock meanwhile,
 * so a mutex guards the shared private struct; it is not held while waiting, sleeping or computing
 * samples. Start resets the counters and start time for a new run.
 */
#include "SimAudioSrc.h"

#include "SimEnvironment.h"

#include <gst/audio/audio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr int kFramesPerBuffer = 480; // 10 ms
// 4 * 480 = 1920 frames, or 40 ms at 48000 Hz: how far a reader of the DMA source may fall behind
// before samples are dropped.
constexpr int kRingFrames = 4 * kFramesPerBuffer;
// Bounds the channels property, the amplitude table and its copy in Create. The pad template
// spells the same 64 out in its caps string, so the two must change together.
constexpr int kMaxChannels = 64;
constexpr double kDefaultAmplitude = 0.5;

enum {
    // Placeholder: GObject property ids start at 1.
    PROP_0,
    PROP_CHANNELS,
    PROP_AMPLITUDES,
    PROP_FREQUENCY,
    PROP_FAIL_AFTER,
    PROP_BURST_PERIOD,
    PROP_BURST_LENGTH,
    PROP_STOP_STALL,
};

struct SimAudioSrcPrivate
{
    GMutex lock; // properties against the streaming thread
    int channels;
    double amplitudes[kMaxChannels];
    gchar* amplitudesText;
    double frequency;
    guint64 failAfter;
    guint burstPeriodMs;
    guint burstLengthMs;
    guint stopStallMs;

    // Streaming state.
    guint64 buffers;
    // Index of the next sample to deliver, counted from startNs. Samples lost to an overrun are
    // included, so it can run ahead of buffers * 480.
    guint64 frames;
    GstClockTime startNs; // monotonic time of the first sample
    // Set only while WaitUntil is blocked on it, so that Unlock can cancel the wait. WaitUntil
    // owns the reference.
    GstClockID waitId;
    gboolean flushing;
};

// Monotonic nanoseconds as the whole machine reads them.
GstClockTime MonotonicNs()
{
    // GLib reports microseconds; GStreamer times are in nanoseconds.
    return static_cast<GstClockTime>(g_get_monotonic_time()) * 1000;
}

} // namespace

G_DEFINE_TYPE_WITH_PRIVATE(SimAudioSrc, sim_audio_src, GST_TYPE_PUSH_SRC)

struct _SimDmaSrc
{
    SimAudioSrc parent;
};
// Inherits the whole capture path. The differences are the default channel count, the environment
// variable read in Constructed and the overrun rule in Create.
G_DEFINE_TYPE(SimDmaSrc, sim_dma_src, SIM_TYPE_AUDIO_SRC)

static SimAudioSrcPrivate* Priv(gpointer self)
{
    return static_cast<SimAudioSrcPrivate*>(sim_audio_src_get_instance_private(SIM_AUDIO_SRC(self)));
}

// Fills the amplitude table from "0.5,0.25,...": channels after the last
// entry repeat it; unreadable or out-of-range entries count as 0.
static void ParseAmplitudes(SimAudioSrcPrivate* p, const gchar* text)
{
    // Callers hold the lock, except init, where no other thread has the object yet. The text is
    // kept as given so that GetProperty returns what was set.
    g_free(p->amplitudesText);
    p->amplitudesText = g_strdup(text != nullptr ? text : "");
    double last = kDefaultAmplitude;
    int n = 0;
    if (text != nullptr && *text != '\0') {
        // At most 64 pieces come back; any further commas stay inside the last piece, where only
        // the leading number is read.
        gchar** parts = g_strsplit(text, ",", kMaxChannels);
        for (; parts[n] != nullptr && n < kMaxChannels; ++n) {
            gchar* end = nullptr;
            double v = g_ascii_strtod(parts[n], &end);
            // end has not moved when no number was found. Writing the range test as a negation
            // also catches NaN, which fails both comparisons.
            if (end == parts[n] || !(v >= 0.0 && v <= 1.0))
                v = 0.0;
            p->amplitudes[n] = last = v;
        }
        g_strfreev(parts);
    }
    // "0.5,0.25" gives channel 0 the value 0.5 and all later ones 0.25. With empty text n is still
    // 0 and last is the default, so the whole table becomes 0.5.
    for (; n < kMaxChannels; ++n)
        p->amplitudes[n] = last;
}

static void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    SimAudioSrcPrivate* p = Priv(object);
    g_mutex_lock(&p->lock);
    switch (id) {
    case PROP_CHANNELS:
        p->channels = g_value_get_int(value);
        break;
    case PROP_AMPLITUDES:
        ParseAmplitudes(p, g_value_get_string(value));
        break;
    case PROP_FREQUENCY:
        p->frequency = g_value_get_double(value);
        break;
    case PROP_FAIL_AFTER:
        p->failAfter = g_value_get_uint64(value);
        break;
    case PROP_BURST_PERIOD:
        p->burstPeriodMs = g_value_get_uint(value);
        break;
    case PROP_BURST_LENGTH:
        p->burstLengthMs = g_value_get_uint(value);
        break;
    case PROP_STOP_STALL:
        p->stopStallMs = g_value_get_uint(value);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
    g_mutex_unlock(&p->lock);
}

static void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    SimAudioSrcPrivate* p = Priv(object);
    g_mutex_lock(&p->lock);
    switch (id) {
    case PROP_CHANNELS:
        g_value_set_int(value, p->channels);
        break;
    case PROP_AMPLITUDES:
        // g_value_set_string copies the text, so the caller's value stays valid when
        // ParseAmplitudes later frees this one.
        g_value_set_string(value, p->amplitudesText);
        break;
    case PROP_FREQUENCY:
        g_value_set_double(value, p->frequency);
        break;
    case PROP_FAIL_AFTER:
        g_value_set_uint64(value, p->failAfter);
        break;
    case PROP_BURST_PERIOD:
        g_value_set_uint(value, p->burstPeriodMs);
        break;
    case PROP_BURST_LENGTH:
        g_value_set_uint(value, p->burstLengthMs);
        break;
    case PROP_STOP_STALL:
        g_value_set_uint(value, p->stopStallMs);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
    g_mutex_unlock(&p->lock);
}

static void Constructed(GObject* object)
{
    // Constructed runs after the init functions of both types, so the defaults are already in
    // place and the type check below sees the object's final class.
    G_OBJECT_CLASS(sim_audio_src_parent_class)->constructed(object);
    // The card's source and the main board's each have their own.
    sim_apply_environment(object, SIM_IS_DMA_SRC(object) ? "UNIT_SIM_DMA_AUDIO" : "UNIT_SIM_CARD_AUDIO");
}

static void Finalize(GObject* object)
{
    SimAudioSrcPrivate* p = Priv(object);
    g_free(p->amplitudesText);
    g_mutex_clear(&p->lock);
    G_OBJECT_CLASS(sim_audio_src_parent_class)->finalize(object);
}

// Returns caps the caller owns, fixed to one format. Two channels, for example, get mask 0x3,
// front left and front right; mono needs no mask.
static GstCaps* FixedCaps(int channels)
{
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                        "interleaved", "rate", G_TYPE_INT, kRate, "channels", G_TYPE_INT, channels,
                                        nullptr);
    if (channels > 1) {
        // The usual positions for the count, as a sound card reports them
        // (none beyond eight).
        const guint64 mask = gst_audio_channel_get_fallback_mask(channels);
        gst_caps_set_simple(caps, "channel-mask", GST_TYPE_BITMASK, mask, nullptr);
    }
    return caps;
}

static gboolean Negotiate(GstBaseSrc* src)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    const int channels = p->channels;
    g_mutex_unlock(&p->lock);
    // The lock is already released here, because setting caps sends an event downstream and should
    // not hold up property access.
    GstCaps* caps = FixedCaps(channels);
    const gboolean ok = gst_base_src_set_caps(src, caps);
    gst_caps_unref(caps);
    return ok;
}

static GstCaps* GetCaps(GstBaseSrc* src, GstCaps* filter)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    const int channels = p->channels;
    g_mutex_unlock(&p->lock);
    GstCaps* caps = FixedCaps(channels);
    if (filter != nullptr) {
        // Keeps the filter's order of preference. The result is a new reference, so the unfiltered
        // caps are released.
        GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = both;
    }
    return caps;
}

static gboolean Start(GstBaseSrc* src)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    p->buffers = 0;
    p->frames = 0;
    // Left unset until the first Create, so time spent between start and the first request does
    // not count as captured audio.
    p->startNs = GST_CLOCK_TIME_NONE;
    p->flushing = FALSE;
    g_mutex_unlock(&p->lock);
    return TRUE;
}

// A capture device that does not let go holds up its pipeline's stop.
static gboolean Stop(GstBaseSrc* src)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    const guint stallMs = p->stopStallMs;
    g_mutex_unlock(&p->lock);
    // Sleeps on a copy taken under the lock, so properties stay accessible during the stall.
    if (stallMs != 0)
        g_usleep(static_cast<gulong>(stallMs) * 1000);
    return TRUE;
}

// Called by the base class from another thread to get Create out of its wait. Setting the flag and
// cancelling the wait under one lock covers both cases: a wait already published in waitId is
// unscheduled, and one not yet published sees flushing and gives up.
static gboolean Unlock(GstBaseSrc* src)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    p->flushing = TRUE;
    if (p->waitId != nullptr)
        gst_clock_id_unschedule(p->waitId);
    g_mutex_unlock(&p->lock);
    return TRUE;
}

static gboolean UnlockStop(GstBaseSrc* src)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    // Until this is cleared, WaitUntil returns FALSE at once and Create reports flushing.
    p->flushing = FALSE;
    g_mutex_unlock(&p->lock);
    return TRUE;
}

// Waits until the monotonic clock reaches `when`; false when unlocked.
static gboolean WaitUntil(SimAudioSrcPrivate* p, GstClockTime when)
{
    // The system clock is monotonic by default, the same time base as MonotonicNs, so a deadline
    // computed from startNs can be used directly.
    GstClock* clock = gst_system_clock_obtain();
    GstClockID id = gst_clock_new_single_shot_id(clock, when);
    gst_object_unref(clock);
    g_mutex_lock(&p->lock);
    // The check and the publishing of id share one hold of the lock; with a gap between them, an
    // Unlock could find no id to cancel and the wait would run its full length.
    if (p->flushing) {
        g_mutex_unlock(&p->lock);
        gst_clock_id_unref(id);
        return FALSE;
    }
    p->waitId = id;
    g_mutex_unlock(&p->lock);
    const GstClockReturn ret = gst_clock_id_wait(id, nullptr);
    g_mutex_lock(&p->lock);
    // Cleared before the reference is dropped, so Unlock cannot reach a freed id.
    p->waitId = nullptr;
    g_mutex_unlock(&p->lock);
    gst_clock_id_unref(id);
    // A deadline already past returns GST_CLOCK_EARLY, which counts as reached: a late reader gets
    // its block without waiting.
    return ret != GST_CLOCK_UNSCHEDULED;
}

static GstFlowReturn Create(GstPushSrc* src, GstBuffer** out)
{
    SimAudioSrcPrivate* p = Priv(src);
    g_mutex_lock(&p->lock);
    // With fail-after 3, buffers 0, 1 and 2 go out and the fourth call fails. The lock is released
    // before the error is posted, since a message handler may read this element's properties.
    if (p->failAfter != 0 && p->buffers >= p->failAfter) {
        const guint64 n = p->buffers;
        g_mutex_unlock(&p->lock);
        GST_ELEMENT_ERROR(src, RESOURCE, READ, ("capture failed"),
                          ("substitute source set to fail after %" G_GUINT64_FORMAT " buffers", n));
        return GST_FLOW_ERROR;
    }
    // Sample 0 is taken to begin at the first call after Start.
    if (p->startNs == GST_CLOCK_TIME_NONE)
        p->startNs = MonotonicNs();
    const int channels = p->channels;
    double amplitudes[kMaxChannels];
    // Settings are copied once per block, so a change made during the wait or the computation
    // takes effect with the next block.
    memcpy(amplitudes, p->amplitudes, sizeof(amplitudes));
    const double frequency = p->frequency;
    const GstClockTime periodNs = static_cast<GstClockTime>(p->burstPeriodMs) * GST_MSECOND;
    const GstClockTime lengthNs = static_cast<GstClockTime>(p->burstLengthMs) * GST_MSECOND;
    guint64 first = p->frames;
    const GstClockTime startNs = p->startNs;
    g_mutex_unlock(&p->lock);

    // The main board's DMA capture has a small ring: a reader that fell
    // behind by more than it loses what it missed (an overrun) and goes on
    // from the present, instead of delivering the backlog in a burst whose
    // timestamps (do-timestamp) would all be "now". The card's ALSA capture
    // buffers enough to hand over every sample.
    const guint64 captured = gst_util_uint64_scale_int(MonotonicNs() - startNs, kRate, GST_SECOND);
    // With first at 4800 the limit is 6720. If 7200 samples have been captured, first jumps to
    // 7200 - 480 = 6720: 1920 samples are lost, and the block returned is the newest complete one.
    if (SIM_IS_DMA_SRC(src) && captured > first + kRingFrames)
        first = captured - kFramesPerBuffer;

    // A block is ready once its last sample is captured, so the one starting at 0 is due 10 ms
    // after startNs. Deriving each deadline from the absolute sample index keeps rounding errors
    // from adding up.
    const GstClockTime capturedNs =
        startNs + gst_util_uint64_scale_int(first + kFramesPerBuffer, GST_SECOND, kRate);
    if (!WaitUntil(p, capturedNs))
        return GST_FLOW_FLUSHING;

    const gsize bytes = static_cast<gsize>(kFramesPerBuffer) * channels * sizeof(gint16);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    gint16* samples = reinterpret_cast<gint16*>(map.data);
    for (int i = 0; i < kFramesPerBuffer; ++i) {
        // The absolute index keeps the sine continuous from one block to the next; at 1000 Hz one
        // cycle takes 48 samples.
        const guint64 k = first + i;
        bool on = true;
        if (periodNs != 0) {
            const GstClockTime t = startNs + gst_util_uint64_scale_int(k, GST_SECOND, kRate);
            // The burst phase comes from the monotonic clock, not from the start of the stream, so
            // sources on one machine with equal settings sound together. Period 1000 and length
            // 100 give tone in the first 100 ms of each second of that clock.
            on = t % periodNs < lengthNs;
        }
        const double phase = std::sin(2.0 * G_PI * frequency * static_cast<double>(k) / kRate);
        for (int c = 0; c < channels; ++c) {
            // Amplitudes lie between 0 and 1, so the result fits 16 bits. At 0.5 the peak is
            // 16383.5, which lround takes to 16384.
            const double v = on ? amplitudes[c] * phase * 32767.0 : 0.0;
            samples[i * channels + c] = static_cast<gint16>(std::lround(v));
        }
    }
    gst_buffer_unmap(buffer, &map);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(kFramesPerBuffer, GST_SECOND, kRate);
    // Offsets count samples. After an overrun this one is larger than the previous buffer's end
    // offset, which shows the size of the gap.
    GST_BUFFER_OFFSET(buffer) = first;
    GST_BUFFER_OFFSET_END(buffer) = first + kFramesPerBuffer;

    g_mutex_lock(&p->lock);
    // Reached only after a completed wait; a flushed Create leaves both counters alone, so the
    // block is not counted as delivered.
    p->frames = first + kFramesPerBuffer;
    ++p->buffers;
    g_mutex_unlock(&p->lock);
    *out = buffer;
    return GST_FLOW_OK;
}

// A capture reports one buffer of latency, as a hardware source does:
// without it a live aggregator downstream (audiointerleave) stops waiting
// just as each buffer arrives and fills the gap with silence.
static gboolean Query(GstBaseSrc* src, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
        // 480 frames at 48000 Hz is 10 ms, given as both minimum and maximum. Other queries go to
        // the parent class.
        const GstClockTime latency = gst_util_uint64_scale_int(kFramesPerBuffer, GST_SECOND, kRate);
        gst_query_set_latency(query, TRUE, latency, latency);
        return TRUE;
    }
    return GST_BASE_SRC_CLASS(sim_audio_src_parent_class)->query(src, query);
}

static GstStaticPadTemplate sSrcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("audio/x-raw, format=(string)S16LE, layout=(string)interleaved, "
                                            "rate=(int)48000, channels=(int)[1, 64]"));

static void sim_audio_src_class_init(SimAudioSrcClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = SetProperty;
    object->get_property = GetProperty;
    object->finalize = Finalize;
    object->constructed = Constructed;
    // sim_dma_src_init reads this field from the object's class; sim_audio_src_init sets its own 8
    // directly, so a new default has to be changed in both places.
    klass->default_channels = 8;

    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(object, PROP_CHANNELS,
                                    g_param_spec_int("channels", "Channels", "Interleaved channels", 1, kMaxChannels,
                                                     8, flags));
    // Marked as changeable while playing: Create copies the table for each block, so new levels
    // are heard from the next one.
    g_object_class_install_property(
        object, PROP_AMPLITUDES,
        g_param_spec_string("amplitudes", "Amplitudes", "Comma-separated linear amplitude per channel", "",
                            static_cast<GParamFlags>(flags | GST_PARAM_MUTABLE_PLAYING)));
    g_object_class_install_property(object, PROP_FREQUENCY,
                                    g_param_spec_double("frequency", "Frequency", "Tone frequency in Hz", 1.0,
                                                        20000.0, 1000.0, flags));
    g_object_class_install_property(object, PROP_FAIL_AFTER,
                                    g_param_spec_uint64("fail-after", "Fail after",
                                                        "Error after this many buffers (0: never)", 0, G_MAXUINT64, 0,
                                                        flags));
    g_object_class_install_property(object, PROP_BURST_PERIOD,
                                    g_param_spec_uint("burst-period", "Burst period",
                                                      "Milliseconds between tone bursts (0: continuous)", 0, 3600000,
                                                      0, flags));
    g_object_class_install_property(object, PROP_BURST_LENGTH,
                                    g_param_spec_uint("burst-length", "Burst length", "Milliseconds of each burst", 1,
                                                      3600000, 100, flags));
    g_object_class_install_property(object, PROP_STOP_STALL,
                                    g_param_spec_uint("stop-stall", "Stop stall",
                                                      "Milliseconds the capture's stop takes (0: at once)", 0,
                                                      3600000, 0, flags));

    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sSrcTemplate);
    gst_element_class_set_static_metadata(element, "Simulated capture source", "Source/Audio",
                                          "Live tone per channel standing in for a board's audio capture",
                                          "Monitor unit software");

    GstBaseSrcClass* base = GST_BASE_SRC_CLASS(klass);
    base->negotiate = Negotiate;
    base->get_caps = GetCaps;
    base->start = Start;
    base->stop = Stop;
    base->unlock = Unlock;
    base->unlock_stop = UnlockStop;
    base->query = Query;
    GST_PUSH_SRC_CLASS(klass)->create = Create;
}

static void sim_audio_src_init(SimAudioSrc* self)
{
    // GObject hands over zeroed private data, so fail-after, burst-period and stop-stall start at
    // 0, meaning off, and amplitudesText starts as null, which g_free accepts.
    SimAudioSrcPrivate* p = Priv(self);
    g_mutex_init(&p->lock);
    p->channels = 8;
    p->frequency = 1000.0;
    p->burstLengthMs = 100;
    p->startNs = GST_CLOCK_TIME_NONE;
    ParseAmplitudes(p, "");
    // Being live, the source produces data only in PLAYING, and its segments are in time, as the
    // latency reply expects.
    gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

static void sim_dma_src_class_init(SimDmaSrcClass* klass)
{
    SIM_AUDIO_SRC_CLASS(klass)->default_channels = 2;
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Simulated monitored-audio source",
                                          "Source/Audio", "Live tone standing in for the main board's monitored audio",
                                          "Monitor unit software");
}

static void sim_dma_src_init(SimDmaSrc* self)
{
    // GObject runs the parent's init with the parent's class in place, so
    // the stereo default is applied here.
    Priv(self)->channels = SIM_AUDIO_SRC_CLASS(G_OBJECT_GET_CLASS(self))->default_channels;
}

gboolean sim_audio_src_register(GstPlugin* plugin)
{
    // Rank NONE keeps automatic element selection from picking these; a pipeline has to name them.
    // The second is registered only if the first succeeded.
    return gst_element_register(plugin, "simcardaudiosrc", GST_RANK_NONE, SIM_TYPE_AUDIO_SRC) &&
           gst_element_register(plugin, "zorvikdmasrc", GST_RANK_NONE, SIM_TYPE_DMA_SRC);
}
