#pragma once
// The video stream's capture: its own pipeline (the card's Video4Linux
// capture and H.264 encoder, or the simulated card's test source and
// software encoder) whose application sink feeds the WebRTC pipeline's
// "video_appsrc", and the reconfigurations the video control asks for:
// a restart, a new output resolution (the caps of "filterXRaw",
// "filterXEncIn" when present, and "filterxh264") or a new bitrate.
//
// Samples are handed over on GStreamer's thread under a lock; the source is
// cleared before the WebRTC pipeline stops. The reconfigurations and the
// bus run on the GLib context. A state change counts as done unless it
// failed: live pipelines answer asynchronously.

#include "LaunchTexts.h"

#include <gst/gst.h>

#include <functional>
#include <mutex>
#include <string>

namespace cardcast {

class cVideoCapture
{
public:
    using Failure = std::function<void(const std::string& text)>;

    cVideoCapture() = default;
    ~cVideoCapture() { Stop(); }
    cVideoCapture(const cVideoCapture&) = delete;
    cVideoCapture& operator=(const cVideoCapture&) = delete;

    // Builds and plays the capture at the output size and bitrate; false
    // with *error when it could not.
    bool Start(Platform platform, int width, int height, int bitrate, Failure onFailure, std::string* error);
    void Stop();
    // The WebRTC pipeline's application source, or null.
    void SetSource(GstElement* appsrc);

    // What a reconfiguration came to.
    enum class Outcome {
        Done,
        NotPlaying,    // no capture that plays (or no encoder): nothing was tried
        NullFailed,    // the capture did not stop (change to NULL)
        PlayingFailed, // the capture did not start again (change to PLAYING)
    };

    // True when the capture exists and plays (the reconfigurations need it).
    bool Playing() const;
    Outcome Restart();
    Outcome SetResolution(int width, int height);
    Outcome SetBitrate(int bitrate);

    // Samples handed to the source so far.
    uint64_t Forwarded() const;

private:
    void SetCaps(int width, int height);
    bool ToState(GstState state);
    // Stops the capture, applies change, plays it again.
    template <class Change>
    Outcome Reconfigure(Change change);
    static GstFlowReturn OnNewSample(GstElement* sink, gpointer self);
    static gboolean OnBus(GstBus*, GstMessage* message, gpointer self);

    Platform mPlatform = Platform::Card;
    GstElement* mpPipeline = nullptr;
    guint mBusWatch = 0;
    Failure mOnFailure;
    mutable std::mutex mLock;
    GstElement* mpSource = nullptr;
    uint64_t mForwarded = 0;
};

} // namespace cardcast
