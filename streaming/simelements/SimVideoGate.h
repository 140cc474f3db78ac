#pragma once
// A video pass-through that fails the state changes it is told to. In the
// simulated card's video capture it stands for a capture device that
// refuses (the card's Video4Linux capture while its input changes), so that
// the publisher's reconfigurations can be seen failing.
//
// Properties, ordinals counted from 1 since the element was made:
//   fail-null     comma-separated ordinals of its changes to NULL (from
//                 READY) that fail, e.g. "1,3"
//   fail-playing  ordinals of its changes towards PLAYING that fail (READY
//                 to PAUSED, where a capture device starts)
// Their defaults may be set from the environment (SimEnvironment.h):
// UNIT_SIM_CARD_VIDEO, e.g. "fail-null=1".

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define SIM_TYPE_VIDEO_GATE (sim_video_gate_get_type())
G_DECLARE_FINAL_TYPE(SimVideoGate, sim_video_gate, SIM, VIDEO_GATE, GstBaseTransform)

// Registers "simvideogate" with the plugin.
gboolean sim_video_gate_register(GstPlugin* plugin);

G_END_DECLS
