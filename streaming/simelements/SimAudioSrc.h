#pragma once
// Live audio source standing in for the boards' capture elements on a host
// (selected under UNIT_SIM): S16LE at 48 kHz, a sine of one frequency whose
// amplitude is set per channel, so a listener can tell the channels apart.
//
// Properties:
//   channels      number of interleaved channels (1..64)
//   amplitudes    comma-separated linear amplitudes (0..1), channel 1 first;
//                 channels without an entry take the last one given
//   frequency     tone frequency in Hz
//   fail-after    posts an error and stops after this many buffers (0: never)
//   burst-period  0: a continuous tone; otherwise milliseconds between tone
//                 bursts, each starting when the monotonic clock
//                 (CLOCK_MONOTONIC, shared by every process of the machine)
//                 reads a whole multiple of the period, so another process
//                 knows when each burst entered without asking
//   burst-length  milliseconds of tone per burst
//   stop-stall    milliseconds the capture's stop takes (0: at once), as a
//                 device that does not let go holds up its pipeline's stop
//
// The properties' defaults may be set from the environment
// (SimEnvironment.h): UNIT_SIM_CARD_AUDIO, UNIT_SIM_DMA_AUDIO.
//
// Buffers of 10 ms leave when their last sample has been "captured" by the
// monotonic clock, as a hardware capture would deliver them.
//
// Two element names share this implementation: "simcardaudiosrc" (the
// analysis card's eight-channel capture) and "zorvikdmasrc" (the main board's
// monitored audio, under the name its launch text uses). Neither name belongs
// to a Debian plugin.

#include <gst/base/gstpushsrc.h>

G_BEGIN_DECLS

#define SIM_TYPE_AUDIO_SRC (sim_audio_src_get_type())
G_DECLARE_DERIVABLE_TYPE(SimAudioSrc, sim_audio_src, SIM, AUDIO_SRC, GstPushSrc)

struct _SimAudioSrcClass
{
    GstPushSrcClass parent_class;
    int default_channels;
};

// The main board's name: a subtype so that each name has its own factory.
#define SIM_TYPE_DMA_SRC (sim_dma_src_get_type())
G_DECLARE_FINAL_TYPE(SimDmaSrc, sim_dma_src, SIM, DMA_SRC, SimAudioSrc)

// Registers both element names with the plugin; false when one failed.
gboolean sim_audio_src_register(GstPlugin* plugin);

G_END_DECLS
