#pragma once
// What Cardcast takes from the main board's hardware manager about video
// and the input signal, and the SDI video control it drives from there:
// whether video is enabled (fixed by the first report; a later change ends
// the run), whether the video or, without video, the audio clock is
// identified, the output bitrate and resolution, the media-controller set-up
// of the input's SDI format with the video path's reset lines, the stream
// indices in the logic, and the reconfiguration requests the video stream
// serves once a second.
//
// Called on the GLib context (the data stream's reader and the video
// stream's timer). The main thread reads only VideoIdentified, VideoEnabled
// and VideoReady, while a stream thread handles the reports: what they read
// is atomic (the first report fixes the video-enabled value and the two
// "known" flags only ever turn on, so VideoReady's three reads one after
// another are consistent). Without
// hardware (SetHardware) the set-up and register steps do nothing.

#include "DataRecords.h"
#include "FileLog.h"
#include "VideoHardware.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace cardcast {

constexpr uint64_t kStreamIndices3210 = 0x80030010;
constexpr uint64_t kStreamIndices7654 = 0x80030014;
constexpr uint64_t kStreamWordRegister = 0x80020020;

class cVideoState
{
public:
    enum class Request { None, PipelineRestart, Resolution, Bitrate };
    // Attempts of one request before the video stream gives up (a second
    // each): a reconfiguration never stays pending while streaming.
    static constexpr int kMaxAttempts = 30;

    // Option values until the hardware manager reports its own.
    void SetInitialOutput(int bitrate, int width, int height);
    void SetHardware(cVideoHardware* hardware) { mpHw = hardware; }
    // The program's file log: the changes of bitrate, resolution and signal
    // go to it as well as to the console. Without one, the console only.
    void SetLog(cFileLog* log) { mpLog = log; }

    // One "HwmStreamingStatus" text. False when it is not a JSON object
    // (logged, nothing changed). *endRun is set when IsVideoEnabled changed
    // after the first report. validSignal: the meter data reported valid
    // sources.
    bool HandleStreamingStatus(const std::string& text, bool validSignal, bool* endRun);
    // One "HwmProbeSDIStatus-<id>" text; as above.
    bool HandleProbeSdiStatus(const std::string& text, bool validSignal, bool* endRun);

    // The stsrc record's values from the last streaming status.
    records::SignalStatus Status() const;

    bool VideoIdentified() const { return mbVideoIdentified.load(); }
    // -1 before the first report, else its IsVideoEnabled.
    int VideoEnabled() const { return miVideoEnabled.load(); }
    // The IsVideoEnabled of the report that ended the run (*endRun); -1
    // before one did.
    int ToggledTo() const { return miToggledTo.load(); }
    // Video runs: enabled, with bitrate, width and height all known. Any
    // thread.
    bool VideoReady() const;

    int Bitrate() const { return mStatus.bitrate; }
    int Width() const { return mStatus.width; }
    int Height() const { return mStatus.height; }

    // The media-controller commands of one status word (and the reset
    // line before them); false when a command failed (logged).
    bool ApplySdiFormat(uint64_t word);
    // The video path's reset pulses.
    void ResetVideoIo();
    void ResetVideoAxi();
    void ResetVideoGpios();
    // Stream 1's set-up: 4 into 0x80020020.
    void WriteStreamWord();

    // The reconfiguration timer: the request to serve now (pipeline
    // restart before resolution before bitrate), and its outcome. Served
    // returns false when the request failed kMaxAttempts times in a row.
    Request NextRequest() const;
    bool Served(Request request, bool ok);
    bool InProgress() const { return mbInProgress; }
    void SetInProgress(bool busy) { mbInProgress = busy; }
    void SetPublishStarted(bool started) { mbPublishStarted = started; }
    bool PublishStarted() const { return mbPublishStarted; }

private:
    // IsVideoEnabled is known and not 0.
    bool VideoOn() const;
    void ApplyBitrate(const std::string& text);
    void ApplyResolution(const std::string& text, int64_t word);
    void FirstSdiSetup(const std::string& signal, int64_t word);
    void SetStreamIndices(std::optional<uint32_t> i3210, std::optional<uint32_t> i7654);
    bool WriteLogicRegisterIfChanged(uint32_t value, uint64_t address);
    void Pulse(VideoLine line, int first, int second);

    cVideoHardware* mpHw = nullptr;
    cFileLog* mpLog = nullptr;
    std::atomic<int> miVideoEnabled{-1};
    std::atomic<int> miToggledTo{-1};
    std::atomic<bool> mbVideoIdentified{false};
    bool mbSetupDone = false;
    records::SignalStatus mStatus;
    std::atomic<bool> mbBitrateKnown{false};
    std::atomic<bool> mbResolutionKnown{false};
    int64_t mLastWord = -1; // the status word the SDI set-up was made for; -1 before the first
    bool mRequests[4] = {false, false, false, false}; // by Request
    int mAttempts = 0;
    bool mbInProgress = false;
    bool mbPublishStarted = false;
    std::optional<uint32_t> mLast3210;
    std::optional<uint32_t> mLast7654;
};

// "Signal Unlocked", "Signal Locked" and an empty text name no format.
bool ConcreteVideoSignal(const std::string& text);

} // namespace cardcast
