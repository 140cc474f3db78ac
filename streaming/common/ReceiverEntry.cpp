/*
 * Owns the references of one receiver: its session, data channels, bus watch, webrtcbin and
 * pipeline. Release drops them and stops the pipeline, while ReleaseKeepingPipeline leaves the
 * stopping to the caller.
 */
#include "ReceiverEntry.h"

#include <gst/webrtc/webrtc.h>

void ReceiverEntry::KeepRemoteChannel(GstWebRTCDataChannel* channel)
{
    if (remoteChannel != nullptr)
        g_object_unref(remoteChannel);
    // The entry takes its own reference and gives it back on replacement or release.
    remoteChannel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel));
    if (session != nullptr)
        session->WatchDataChannel(channel);
}

void ReceiverEntry::Release()
{
    StopPipeline(ReleaseKeepingPipeline());
}

// The caller takes over the returned pipeline reference and can pass it to StopPipeline. Cleared
// fields make a second call return null.
GstElement* ReceiverEntry::ReleaseKeepingPipeline()
{
    // The session's handlers go first: nothing calls back into a half
    // released entry.
    session.reset();
    if (localChannel != nullptr) {
        gst_webrtc_data_channel_close(localChannel);
        g_object_unref(localChannel);
        localChannel = nullptr;
    }
    if (remoteChannel != nullptr) {
        g_object_unref(remoteChannel);
        remoteChannel = nullptr;
    }
    // What the pipeline posts while it stops is for nobody.
    if (busWatch != 0)
        g_source_remove(busWatch);
    busWatch = 0;
    if (webrtcbin != nullptr)
        gst_object_unref(webrtcbin);
    webrtcbin = nullptr;
    GstElement* running = pipeline;
    pipeline = nullptr;
    return running;
}

void ReceiverEntry::StopPipeline(GstElement* pipeline)
{
    if (pipeline == nullptr)
        return;
    // GStreamer requires the NULL state before the last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}
