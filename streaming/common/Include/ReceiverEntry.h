#pragma once
// One stream's WebRTC pipeline as a publisher holds it: the pipeline, its
// webrtcbin, the bus watch, the session and the two data channels (ours and
// the one the peer announced). Release stops and releases everything (a
// second call does nothing); run it on the publisher's GLib context.
// ReleaseKeepingPipeline releases the rest there and hands the pipeline
// over still running: its stop, the slowest step of a stream's end (a tenth
// of a second and more on a loaded card), may then run on another thread,
// beside other streams' stops, with StopPipeline.

#include "WebRtcSession.h"

#include <gst/gst.h>

#include <memory>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

struct ReceiverEntry
{
    GstElement* pipeline = nullptr;
    GstElement* webrtcbin = nullptr;
    guint busWatch = 0;
    std::unique_ptr<cWebRtcSession> session;
    GstWebRTCDataChannel* localChannel = nullptr;
    GstWebRTCDataChannel* remoteChannel = nullptr;

    ReceiverEntry() = default;
    ~ReceiverEntry() { Release(); }
    ReceiverEntry(const ReceiverEntry&) = delete;
    ReceiverEntry& operator=(const ReceiverEntry&) = delete;

    // Keeps the peer's channel (releasing one kept before) and watches it.
    void KeepRemoteChannel(GstWebRTCDataChannel* channel);
    void Release();
    // Everything but the pipeline, whose reference it returns (null when
    // there is none); no callback of the entry runs afterwards.
    [[nodiscard]] GstElement* ReleaseKeepingPipeline();
    // Stops a pipeline ReleaseKeepingPipeline handed over and drops its
    // reference; any thread, none of the entry's callbacks runs then.
    static void StopPipeline(GstElement* pipeline);
};
