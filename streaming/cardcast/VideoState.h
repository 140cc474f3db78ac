#pragma once
// What Cardcast takes from the main board's hardware manager about video
// and the input signal: whether video is enabled (fixed by the first report;
// a later change ends the run), whether the video or, without video, the
// audio clock is identified, and the signal status the stsrc record relays.
// The SDI set-up and the video reconfiguration build on this state.
//
// Called on the GLib context (the data stream's reader); the flags the main
// thread waits on are atomic.

#include "DataRecords.h"

#include <atomic>
#include <string>

namespace cardcast {

class cVideoState
{
public:
    // Option values until the hardware manager reports its own.
    void SetInitialOutput(int bitrate, int width, int height);

    // One "HwmStreamingStatus" text. False when it is not a JSON object
    // (logged, nothing changed). *endRun is set when IsVideoEnabled changed
    // after the first report.
    bool HandleStreamingStatus(const std::string& text, bool* endRun);
    // One "HwmProbeSDIStatus-<id>" text; as above.
    bool HandleProbeSdiStatus(const std::string& text, bool* endRun);

    // The stsrc record's values from the last streaming status.
    records::SignalStatus Status() const;

    bool VideoIdentified() const { return mbVideoIdentified.load(); }
    // -1 before the first report, else its IsVideoEnabled.
    int VideoEnabled() const { return miVideoEnabled.load(); }
    // Video runs: enabled, with bitrate, width and height all known.
    bool VideoReady() const;

private:
    std::atomic<int> miVideoEnabled{-1};
    std::atomic<bool> mbVideoIdentified{false};
    bool mbSetupDone = false;
    records::SignalStatus mStatus;
    bool mbBitrateKnown = false;
    bool mbWidthKnown = false;
    bool mbHeightKnown = false;
};

// "Signal Unlocked", "Signal Locked" and an empty text name no format.
bool ConcreteVideoSignal(const std::string& text);

} // namespace cardcast
