// The host-only plugin of the simulated boards' GStreamer elements. It is
// found through GST_PLUGIN_PATH; the boards never load it.

#include "SimAudioSrc.h"
#include "SimVideoGate.h"

#include <gst/gst.h>

#ifndef PACKAGE
#define PACKAGE "unitsim"
#endif

static gboolean PluginInit(GstPlugin* plugin)
{
    return sim_audio_src_register(plugin) && sim_video_gate_register(plugin);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, unitsim, "Simulated board elements of the monitor unit",
                  PluginInit, "1.0", "LGPL", "MonitorUnit", "https://invalid.example/unit")
