#include "SimAudioSrc.h"

#include "SimEnvironment.h"

#include <gst/audio/audio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRate = 48000;
constexpr int kFramesPerBuffer = 480; // 10 ms
// What each capture holds for a reader that falls behind: the card's ALSA
// capture buffer (200 ms) and the main board's DMA ring (40 ms).
constexpr int kCardRingFrames = 20 * kFramesPerBuffer;
constexpr int kDmaRingFrames = 4 * kFramesPerBuffer;
constexpr int kMaxChannels = 64;
constexpr double kDefaultAmplitude = 0.5;

enum {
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
    guint64 frames;
    GstClockTime startNs;    // monotonic time of the first sample
    GstClockTime startClock; // the same on the element's clock (NONE: no clock)
    GstClockID waitId;
    gboolean flushing;
};

// Monotonic nanoseconds as the whole machine reads them.
GstClockTime MonotonicNs()
{
    return static_cast<GstClockTime>(g_get_monotonic_time()) * 1000;
}

} // namespace

G_DEFINE_TYPE_WITH_PRIVATE(SimAudioSrc, sim_audio_src, GST_TYPE_PUSH_SRC)

struct _SimDmaSrc
{
    SimAudioSrc parent;
};
G_DEFINE_TYPE(SimDmaSrc, sim_dma_src, SIM_TYPE_AUDIO_SRC)

static SimAudioSrcPrivate* Priv(gpointer self)
{
    return static_cast<SimAudioSrcPrivate*>(sim_audio_src_get_instance_private(SIM_AUDIO_SRC(self)));
}

// Fills the amplitude table from "0.5,0.25,...": channels after the last
// entry repeat it; unreadable or out-of-range entries count as 0.
static void ParseAmplitudes(SimAudioSrcPrivate* p, const gchar* text)
{
    g_free(p->amplitudesText);
    p->amplitudesText = g_strdup(text != nullptr ? text : "");
    double last = kDefaultAmplitude;
    int n = 0;
    if (text != nullptr && *text != '\0') {
        gchar** parts = g_strsplit(text, ",", kMaxChannels);
        for (; parts[n] != nullptr && n < kMaxChannels; ++n) {
            gchar* end = nullptr;
            double v = g_ascii_strtod(parts[n], &end);
            if (end == parts[n] || !(v >= 0.0 && v <= 1.0))
                v = 0.0;
            p->amplitudes[n] = last = v;
        }
        g_strfreev(parts);
    }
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
    p->startNs = GST_CLOCK_TIME_NONE;
    p->startClock = GST_CLOCK_TIME_NONE;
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
    if (stallMs != 0)
        g_usleep(static_cast<gulong>(stallMs) * 1000);
    return TRUE;
}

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
    p->flushing = FALSE;
    g_mutex_unlock(&p->lock);
    return TRUE;
}

// Waits until the monotonic clock reaches `when`; false when unlocked.
static gboolean WaitUntil(SimAudioSrcPrivate* p, GstClockTime when)
{
    GstClock* clock = gst_system_clock_obtain();
    GstClockID id = gst_clock_new_single_shot_id(clock, when);
    gst_object_unref(clock);
    g_mutex_lock(&p->lock);
    if (p->flushing) {
        g_mutex_unlock(&p->lock);
        gst_clock_id_unref(id);
        return FALSE;
    }
    p->waitId = id;
    g_mutex_unlock(&p->lock);
    const GstClockReturn ret = gst_clock_id_wait(id, nullptr);
    g_mutex_lock(&p->lock);
    p->waitId = nullptr;
    g_mutex_unlock(&p->lock);
    gst_clock_id_unref(id);
    return ret != GST_CLOCK_UNSCHEDULED;
}

namespace {

// What one buffer is made from, read under the lock.
struct Tone
{
    int channels;
    double amplitudes[kMaxChannels];
    double frequency;
    GstClockTime periodNs;
    GstClockTime lengthNs;
    guint64 first; // the reader's next frame
    GstClockTime startNs;
    GstClockTime startClock;
};

} // namespace

// The element's clock reading at the moment the monotonic clock read
// monotonicNs. A pipeline's clock is normally the system's monotonic clock,
// which reads as MonotonicNs() does; another clock is read against it once.
static GstClockTime ClockTimeOf(GstClock* clock, GstClockTime monotonicNs)
{
    if (GST_IS_SYSTEM_CLOCK(clock)) {
        GstClockType type = GST_CLOCK_TYPE_REALTIME;
        g_object_get(clock, "clock-type", &type, nullptr);
        if (type == GST_CLOCK_TYPE_MONOTONIC)
            return monotonicNs;
    }
    const GstClockTime now = gst_clock_get_time(clock);
    const GstClockTime since = MonotonicNs() - monotonicNs;
    return now > since ? now - since : 0;
}

// The capture's first sample is taken now, as the first buffer is asked for.
static void StartCapture(GstElement* element, SimAudioSrcPrivate* p)
{
    const GstClockTime startNs = MonotonicNs();
    GstClock* clock = gst_element_get_clock(element);
    const GstClockTime startClock = clock != nullptr ? ClockTimeOf(clock, startNs) : GST_CLOCK_TIME_NONE;
    if (clock != nullptr)
        gst_object_unref(clock);
    g_mutex_lock(&p->lock);
    p->startNs = startNs;
    p->startClock = startClock;
    g_mutex_unlock(&p->lock);
}

// False (an error posted) once the buffers a test allowed have been made.
static gboolean MayGoOn(GstPushSrc* src, SimAudioSrcPrivate* p)
{
    g_mutex_lock(&p->lock);
    const guint64 n = p->buffers;
    const gboolean fail = p->failAfter != 0 && n >= p->failAfter;
    g_mutex_unlock(&p->lock);
    if (fail)
        GST_ELEMENT_ERROR(src, RESOURCE, READ, ("capture failed"),
                          ("substitute source set to fail after %" G_GUINT64_FORMAT " buffers", n));
    return !fail;
}

static Tone TakeTone(SimAudioSrcPrivate* p)
{
    Tone t;
    g_mutex_lock(&p->lock);
    t.channels = p->channels;
    memcpy(t.amplitudes, p->amplitudes, sizeof(t.amplitudes));
    t.frequency = p->frequency;
    t.periodNs = static_cast<GstClockTime>(p->burstPeriodMs) * GST_MSECOND;
    t.lengthNs = static_cast<GstClockTime>(p->burstLengthMs) * GST_MSECOND;
    t.first = p->frames;
    t.startNs = p->startNs;
    t.startClock = p->startClock;
    g_mutex_unlock(&p->lock);
    return t;
}

// Where the next buffer starts: where the reader is, unless the capture has
// run ahead of it by more than its ring holds (an overrun). Then what the
// reader missed is lost, and it goes on from the present: the newest whole
// period already captured, on the periods' grid as the capture's own
// periods are.
static guint64 NextFirst(guint64 first, guint64 captured, guint64 ringFrames)
{
    if (captured <= first + ringFrames)
        return first;
    return (captured / kFramesPerBuffer - 1) * kFramesPerBuffer;
}

static GstBuffer* Samples(const Tone& t, guint64 first)
{
    const gsize bytes = static_cast<gsize>(kFramesPerBuffer) * t.channels * sizeof(gint16);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    gint16* samples = reinterpret_cast<gint16*>(map.data);
    for (int i = 0; i < kFramesPerBuffer; ++i) {
        const guint64 k = first + i;
        bool on = true;
        if (t.periodNs != 0) {
            const GstClockTime time = t.startNs + gst_util_uint64_scale_int(k, GST_SECOND, kRate);
            on = time % t.periodNs < t.lengthNs;
        }
        const double phase = std::sin(2.0 * G_PI * t.frequency * static_cast<double>(k) / kRate);
        for (int c = 0; c < t.channels; ++c) {
            const double v = on ? t.amplitudes[c] * phase * 32767.0 : 0.0;
            samples[i * t.channels + c] = static_cast<gint16>(std::lround(v));
        }
    }
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

// A buffer's time is the running time at which its first sample was
// captured, counted in samples from the capture's start as a hardware
// capture's are: buffers that leave late (a busy machine) keep their places
// exactly one buffer apart. Its DTS too, so that do-timestamp leaves it as
// it is. Without a clock it is left unstamped.
static void Stamp(GstElement* element, GstBuffer* buffer, GstClockTime startClock, guint64 first)
{
    if (startClock == GST_CLOCK_TIME_NONE)
        return;
    const GstClockTime base = gst_element_get_base_time(element);
    const GstClockTime captured = startClock + gst_util_uint64_scale_int(first, GST_SECOND, kRate);
    if (base == GST_CLOCK_TIME_NONE || captured < base)
        return;
    GST_BUFFER_PTS(buffer) = captured - base;
    GST_BUFFER_DTS(buffer) = captured - base;
}

static GstFlowReturn Create(GstPushSrc* src, GstBuffer** out)
{
    SimAudioSrcPrivate* p = Priv(src);
    if (!MayGoOn(src, p))
        return GST_FLOW_ERROR;
    Tone tone = TakeTone(p);
    if (tone.startNs == GST_CLOCK_TIME_NONE) {
        StartCapture(GST_ELEMENT(src), p);
        tone = TakeTone(p);
    }

    // A reader that fell behind by more than the ring does not get the
    // backlog in a burst: it lost it, as from the boards' captures.
    const guint64 captured = gst_util_uint64_scale_int(MonotonicNs() - tone.startNs, kRate, GST_SECOND);
    const guint64 first = NextFirst(tone.first, captured, SIM_AUDIO_SRC_GET_CLASS(src)->ring_frames);

    const GstClockTime capturedNs =
        tone.startNs + gst_util_uint64_scale_int(first + kFramesPerBuffer, GST_SECOND, kRate);
    if (!WaitUntil(p, capturedNs))
        return GST_FLOW_FLUSHING;

    GstBuffer* buffer = Samples(tone, first);
    Stamp(GST_ELEMENT(src), buffer, tone.startClock, first);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(kFramesPerBuffer, GST_SECOND, kRate);
    GST_BUFFER_OFFSET(buffer) = first;
    GST_BUFFER_OFFSET_END(buffer) = first + kFramesPerBuffer;
    if (first != tone.first)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);

    g_mutex_lock(&p->lock);
    p->frames = first + kFramesPerBuffer;
    ++p->buffers;
    g_mutex_unlock(&p->lock);
    *out = buffer;
    return GST_FLOW_OK;
}

// A capture reports one buffer of latency, as a hardware source does: a
// buffer leaves one period after its time (its first sample's capture).
// Without it a live aggregator downstream (audiointerleave) stops waiting
// just as each buffer arrives and fills the gap with silence.
static gboolean Query(GstBaseSrc* src, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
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
    klass->default_channels = 8;
    klass->ring_frames = kCardRingFrames;

    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(object, PROP_CHANNELS,
                                    g_param_spec_int("channels", "Channels", "Interleaved channels", 1, kMaxChannels,
                                                     8, flags));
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
    SimAudioSrcPrivate* p = Priv(self);
    g_mutex_init(&p->lock);
    p->channels = 8;
    p->frequency = 1000.0;
    p->burstLengthMs = 100;
    p->startNs = GST_CLOCK_TIME_NONE;
    ParseAmplitudes(p, "");
    gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

static void sim_dma_src_class_init(SimDmaSrcClass* klass)
{
    SIM_AUDIO_SRC_CLASS(klass)->default_channels = 2;
    SIM_AUDIO_SRC_CLASS(klass)->ring_frames = kDmaRingFrames;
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
    return gst_element_register(plugin, "simcardaudiosrc", GST_RANK_NONE, SIM_TYPE_AUDIO_SRC) &&
           gst_element_register(plugin, "zorvikdmasrc", GST_RANK_NONE, SIM_TYPE_DMA_SRC);
}
