#pragma once
// The media server's side of one published stream in the stand-in: a real
// webrtcbin that answers the publisher's offer, decodes the Opus audio it
// receives and measures each channel's level, takes the data channel the
// publisher opens and keeps every record that arrives on it, and can write a
// viewer text back on that channel.
//
// Signalling (TakeOffer, TakeCandidate) is called on the stand-in server's
// context; the answer and the local candidates go out through the send
// function, which the server runs on that context. The observations may be
// read from any thread.

#include <gst/gst.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;

namespace streampeer {

// Emits webrtcbin's "set-local-description" or "set-remote-description"
// (`signal`) with a promise of its own, not none: webrtcbin replies even
// once it has closed, and a reply for no promise is never freed.
void SetDescription(GstElement* webrtc, const char* signal, GstWebRTCSessionDescription* description);

class cAnsweringPeer
{
public:
    // Sends one JSON text to the publisher (thread-safe, queued onto the
    // server's context).
    using SendFn = std::function<void(const std::string& json)>;

    cAnsweringPeer(std::string streamId, SendFn send);
    ~cAnsweringPeer();
    cAnsweringPeer(const cAnsweringPeer&) = delete;
    cAnsweringPeer& operator=(const cAnsweringPeer&) = delete;

    // Rewrites the answer's SDP text before it is sent (the peer's own
    // description stays as webrtcbin made it). Set before TakeOffer.
    using AnswerEditFn = std::function<std::string(const std::string& sdp)>;
    void EditAnswer(AnswerEditFn edit) { mEditAnswer = std::move(edit); }

    // Builds and starts the answering pipeline. False when it could not.
    [[nodiscard]] bool Start();
    // The publisher's offer: set it, answer it, send takeConfiguration.
    void TakeOffer(const std::string& sdp);
    // A publisher's candidate for media line `label`.
    void TakeCandidate(unsigned label, const std::string& candidate);

    // Decoded audio since the last ResetLevels: each channel's level in dBFS
    // (the median of the buffers' RMS levels, so a buffer lost to a loaded
    // machine does not pull it down; empty before any audio arrived) and the
    // number of buffers.
    struct Levels
    {
        std::vector<double> rmsDb;
        uint64_t buffers = 0;
    };
    Levels AudioLevels() const;
    // The same over the buffers that carry sound (a channel above -60 dBFS):
    // the silence a publisher inserts for a gap in its capture is left out.
    Levels SoundingLevels() const;
    void ResetLevels();

    // Monotonic times (microseconds, g_get_monotonic_time) at which decoded
    // buffers carried the start of a tone after silence.
    std::vector<int64_t> Onsets() const;

    // Decoded H.264 frames and the size of the last one.
    struct Video
    {
        uint64_t frames = 0;
        int width = 0;
        int height = 0;
    };
    Video VideoFrames() const;

    bool HasDataChannel() const;
    // Every text record received on the data channel, in order.
    std::vector<std::string> Records() const;
    // When each of them arrived, in the same order: gaps measured from these
    // are the stream's, not those of whoever looks at the records.
    std::vector<std::chrono::steady_clock::time_point> RecordArrivals() const;
    // Writes a text on the data channel; false when there is none.
    bool SendViewerText(const std::string& text);

    // Errors reported by the answering pipeline.
    std::vector<std::string> Errors() const;

    const std::string& StreamId() const { return mStreamId; }

private:
    static void OnIceCandidate(GstElement* webrtc, guint mline, gchar* candidate, gpointer self);
    static void OnPadAdded(GstElement* webrtc, GstPad* pad, gpointer self);
    static void OnDataChannel(GstElement* webrtc, GstWebRTCDataChannel* channel, gpointer self);
    static void OnMessageString(GstWebRTCDataChannel* channel, gchar* text, gpointer self);
    static void OnRemoteSet(GstPromise* promise, gpointer self);
    static void OnAnswerCreated(GstPromise* promise, gpointer self);
    static GstFlowReturn OnSample(GstElement* sink, gpointer self);
    static GstFlowReturn OnFrame(GstElement* sink, gpointer self);
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);

    void Measure(const float* samples, size_t frames, int channels);

    const std::string mStreamId;
    const SendFn mSend;
    AnswerEditFn mEditAnswer;
    GstElement* mpPipeline = nullptr;
    GstElement* mpWebrtc = nullptr;

    mutable std::mutex mLock;
    GstWebRTCDataChannel* mpChannel = nullptr;
    std::vector<std::string> mRecords;
    std::vector<std::chrono::steady_clock::time_point> mRecordArrivals;
    std::vector<std::string> mErrors;
    std::vector<std::vector<double>> mBufferDb; // per channel, per buffer
    std::vector<double> mBufferLoudest;         // per buffer
    uint64_t mBuffers = 0;
    bool mbSilent = true;
    std::vector<int64_t> mOnsets;
    Video mVideo;
};

} // namespace streampeer
