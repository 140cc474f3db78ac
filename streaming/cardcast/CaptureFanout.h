#pragma once
// The card's audio capture: one pipeline for the eight captured channels,
// split into four stereo application sinks, each feeding the application
// source of one audio stream's WebRTC pipeline (sink0 -> stream 1, sink1 ->
// stream 2, sink2 -> stream 3, sink3 -> stream 4; by the launch text sink1
// carries channels 5-6 and sink2 channels 3-4).
//
// A sink with no source yet keeps its one newest buffer. The forwarding
// runs on GStreamer's streaming threads and holds the slot's lock while it
// pushes, so once ClearSource returns nothing is pushed into that element
// again: clear the slot before the stream's pipeline stops.
//
// Before it starts, the capture's live pairs are made to start at their
// first input, so that a slow first capture period cannot stop it (see
// StartPairsAtTheirFirstInput), and its pairs are positioned left-right (see
// PositionCapturePairs). As a second guard on the positions every stream's
// source carries that one layout, fixed from before its first buffer to its
// end: an Opus encoder handed an unpositioned pair picks a channel mapping
// an Opus RTP payload cannot carry and the stream's pipeline stops
// (not-negotiated). Only buffers whose caps are that layout go on, under
// the fixed caps; any other is dropped, so a stream never claims an order
// its samples may not have.

#include "LaunchTexts.h"

#include <gst/gst.h>

#include <functional>
#include <mutex>
#include <string>


namespace cardcast {

class cCaptureFanout
{
public:
    static constexpr int kSinks = 4;

    // Called on the GLib context when the capture pipeline reports an error
    // or its end: the text of the error (or "end of stream").
    using FailureHandler = std::function<void(const std::string& error, const std::string& debug)>;

    cCaptureFanout() = default;
    ~cCaptureFanout() { Stop(); }
    cCaptureFanout(const cCaptureFanout&) = delete;
    cCaptureFanout& operator=(const cCaptureFanout&) = delete;

    // Launches the capture pipeline (LaunchCapture) and starts it
    // (PlayCapture); false (with the reason in *error) when it could not.
    bool Start(Platform platform, FailureHandler onFailure, std::string* error);
    // Clears every slot, then stops and releases the pipeline.
    void Stop();

    // The caps every audio stream's source carries: 48 kHz S24_32LE
    // interleaved stereo, left and right. The caller owns the reference.
    static GstCaps* StreamCaps();
    // Pushes sample's buffer, restamped on arrival, into appsrc under
    // StreamCaps(); false (nothing pushed) when its caps describe another
    // layout, an unpositioned pair included.
    [[nodiscard]] static bool Forward(GstSample* sample, GstElement* appsrc);

    // Audio stream n (1..4) now takes sink n-1's samples into appsrc, whose
    // caps become StreamCaps() before the first sample.
    void SetSource(int stream, GstElement* appsrc);
    void ClearSource(int stream);
    void ClearSources();

    // Samples forwarded to stream n so far (for tests and the console).
    unsigned long Forwarded(int stream);

private:
    struct Slot
    {
        cCaptureFanout* owner = nullptr;
        int index = 0;
    };
    static GstFlowReturn OnNewSample(GstElement* sink, gpointer slot);
    static gboolean OnBus(GstBus* bus, GstMessage* message, gpointer self);

    GstElement* mpPipeline = nullptr;
    unsigned mBusWatch = 0;
    FailureHandler mOnFailure;
    std::mutex mLock;
    GstElement* mpSources[kSinks] = {};
    unsigned long mForwarded[kSinks] = {};
    Slot mSlots[kSinks];
};

} // namespace cardcast
