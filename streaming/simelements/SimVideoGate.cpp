/*
 * A GStreamer transform that hands video on untouched while counting its own changes from READY to
 * PAUSED and from READY to NULL. GateChangeState compares each new count with a list of ordinals
 * kept as text in a property, and either returns a failure or leaves the change to the base class.
 * The lists are first filled from the environment during construction and can be replaced through
 * the properties at any time. One mutex covers lists and counters, since properties may be set
 * from another thread than the one changing state.
 */
#include "SimVideoGate.h"

#include "SimEnvironment.h"

namespace {

enum {
    // GObject reserves property id 0, so the real ones start at 1.
    GATE_PROP_0,
    GATE_PROP_FAIL_NULL,
    GATE_PROP_FAIL_PLAYING,
};

} // namespace

struct _SimVideoGate
{
    GstBaseTransform parent;
    GMutex lock; // properties against the state changes
    // Both lists are owned copies, freed on replacement and in GateFinalize; null lists nothing.
    gchar* failNull;
    gchar* failPlaying;
    guint nulls;    // changes to NULL so far
    guint playings; // changes towards PLAYING so far
};

G_DEFINE_TYPE(SimVideoGate, sim_video_gate, GST_TYPE_BASE_TRANSFORM)

// True when the comma-separated list holds ordinal.
static bool GateListed(const gchar* list, guint ordinal)
{
    if (list == nullptr)
        return false;
    gchar** parts = g_strsplit(list, ",", -1);
    bool listed = false;
    // For "1,3" and ordinal 3 the second part matches. A part without leading digits reads as 0,
    // which the first count, 1, is already past.
    for (gchar** p = parts; *p != nullptr && !listed; ++p)
        listed = g_ascii_strtoull(*p, nullptr, 10) == ordinal;
    g_strfreev(parts);
    return listed;
}

static GstStateChangeReturn GateChangeState(GstElement* element, GstStateChange transition)
{
    SimVideoGate* self = SIM_VIDEO_GATE(element);
    bool fail = false;
    g_mutex_lock(&self->lock);
    // Counting comes before comparing, and a refused attempt counts too: with "1" the first change
    // fails and a retry, now number 2, goes through.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        fail = GateListed(self->failPlaying, ++self->playings);
    else if (transition == GST_STATE_CHANGE_READY_TO_NULL)
        fail = GateListed(self->failNull, ++self->nulls);
    g_mutex_unlock(&self->lock);
    if (fail) {
        GST_WARNING_OBJECT(element, "failing %s as told", gst_state_change_get_name(transition));
        // Returning without chaining up means the base class never sees the change, so the element
        // stays in READY.
        return GST_STATE_CHANGE_FAILURE;
    }
    return GST_ELEMENT_CLASS(sim_video_gate_parent_class)->change_state(element, transition);
}

static void GateSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    SimVideoGate* self = SIM_VIDEO_GATE(object);
    g_mutex_lock(&self->lock);
    switch (id) {
    case GATE_PROP_FAIL_NULL:
        // The old text is freed under the lock because GateListed reads it with the lock held.
        g_free(self->failNull);
        self->failNull = g_value_dup_string(value);
        break;
    case GATE_PROP_FAIL_PLAYING:
        g_free(self->failPlaying);
        self->failPlaying = g_value_dup_string(value);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
    g_mutex_unlock(&self->lock);
}

static void GateGetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    SimVideoGate* self = SIM_VIDEO_GATE(object);
    g_mutex_lock(&self->lock);
    switch (id) {
    case GATE_PROP_FAIL_NULL:
        // g_value_set_string copies, so the caller's text survives a later replacement of the
        // list.
        g_value_set_string(value, self->failNull);
        break;
    case GATE_PROP_FAIL_PLAYING:
        g_value_set_string(value, self->failPlaying);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
    g_mutex_unlock(&self->lock);
}

static void GateConstructed(GObject* object)
{
    G_OBJECT_CLASS(sim_video_gate_parent_class)->constructed(object);
    // This ends in GateSetProperty and so needs the mutex from sim_video_gate_init, which has run
    // by now. Properties set after construction override these values.
    sim_apply_environment(object, "UNIT_SIM_CARD_VIDEO");
}

static void GateFinalize(GObject* object)
{
    SimVideoGate* self = SIM_VIDEO_GATE(object);
    g_free(self->failNull);
    g_free(self->failPlaying);
    g_mutex_clear(&self->lock);
    // Chaining up comes last, once this type's own members are released.
    G_OBJECT_CLASS(sim_video_gate_parent_class)->finalize(object);
}

static GstStaticPadTemplate sGateSinkTemplate =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));
static GstStaticPadTemplate sGateSrcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

static void sim_video_gate_class_init(SimVideoGateClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = GateSetProperty;
    object->get_property = GateGetProperty;
    object->constructed = GateConstructed;
    object->finalize = GateFinalize;
    // Without G_PARAM_CONSTRUCT the declared defaults are not written at creation, so an unset
    // list stays null.
    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(object, GATE_PROP_FAIL_NULL,
                                    g_param_spec_string("fail-null", "Fail to NULL",
                                                        "Ordinals of the changes to NULL that fail", "", flags));
    g_object_class_install_property(object, GATE_PROP_FAIL_PLAYING,
                                    g_param_spec_string("fail-playing", "Fail to PLAYING",
                                                        "Ordinals of the changes towards PLAYING that fail", "",
                                                        flags));

    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    element->change_state = GateChangeState;
    gst_element_class_add_static_pad_template(element, &sGateSinkTemplate);
    gst_element_class_add_static_pad_template(element, &sGateSrcTemplate);
    gst_element_class_set_static_metadata(element, "Simulated video gate", "Filter/Video",
                                          "Passes video through, fails the state changes it is told to",
                                          "Monitor unit software");
    GST_BASE_TRANSFORM_CLASS(klass)->passthrough_on_same_caps = TRUE;
}

static void sim_video_gate_init(SimVideoGate* self)
{
    g_mutex_init(&self->lock);
    self->failNull = nullptr;
    self->failPlaying = nullptr;
    self->nulls = 0;
    self->playings = 0;
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

gboolean sim_video_gate_register(GstPlugin* plugin)
{
    // Rank none keeps automatic element selection from picking the gate; a pipeline has to name
    // it.
    return gst_element_register(plugin, "simvideogate", GST_RANK_NONE, SIM_TYPE_VIDEO_GATE);
}
