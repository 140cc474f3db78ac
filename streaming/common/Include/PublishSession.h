#pragma once
// One stream's publish session with the media server, as both publishers
// run it: the WebSocket and the publish command, the receiver entry (the
// WebRTC pipeline, its session and data channel), the server's candidates
// (counted, bounded, the host name rewritten to the looked-up address), the
// answer, the connection monitor and the ordered end.
//
// A program derives from it (Audiocast's WebRTCPublisher, Cardcast's
// cPublishStream) and adds what is its own: which server message means
// what (OnServerMessage, calling the reactions below), its launch text, its
// data feed and status, and its log lines (the Say* hooks, so that every
// line a program writes stays in the program's own file). What the two
// programs do differently inside the shared steps is the Policy.
//
// The outside's texts reach the program as they came (the server's message
// in OnServerMessage, a viewer's in OnChannelText): a line that shows one
// passes it through LogShownText (LogText.h), and a line the outside can
// repeat at will goes out at its gate's rate (LogRate.h). Both are the
// program's doing, as every line is: the session itself writes nothing.
//
// Every member runs on the GLib context of the loop given to SetLoop, one
// handler at a time. A session ends by End(), which finishes it from an
// idle callback (never inside a WebSocket or GStreamer callback): the
// monitor and the host lookup stop, the program stops its feed and says it
// is not connected (OnFinishing), the pipeline stops, the WebSocket closes
// with 1000, the program releases what is left (OnFinished) and the loop
// quits. Nothing from the server is acted on once the end has begun.
//
// The server's input is bounded here for both programs: one message of at
// most cWebSocketClient::kMaxMessage bytes; at most
// cRemoteCandidates::kMaxPerStream candidates of at most kMaxText characters
// (past either the stream ends as a fault); an answer that is not a usable
// answer to our offer (SdpAnswer.h), one webrtcbin refuses, and a second
// answer each end the stream as a fault.

#include "ConnectionMonitor.h"
#include "HostResolver.h"
#include "ReceiverEntry.h"
#include "RemoteCandidates.h"
#include "Secret.h"
#include "WebRtcSession.h"
#include "WebSocketClient.h"

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class cPublisherConfig;

class cPublishSession
{
public:
    // Whether the receiver entry has a data channel of its own.
    enum class DataChannel {
        None,     // an audio or video stream of the option card
        Optional, // the option card's data stream: a missing one is logged, the monitor ends it later
        Required, // the main board's stream: no pipeline without it
    };

    // What the two publishers do differently in the shared steps.
    struct Policy
    {
        const char* webrtcbinName;  // webrtcbin's name in the launch text
        bool video;                 // publish announces video (else audio)
        bool textFramesOnly;        // a binary frame is dropped unread (else read as text)
        bool candidateIdAsText;     // takeCandidate's "id" as decimal text
        DataChannel dataChannel;
        bool ownChannelOnly;        // only our own channel's open, close and error count
        bool lookupFailureEnds;     // a failed host lookup is a fault (else candidates go unchanged)
        bool rewriteAnyCase;        // the host is replaced ignoring case; a rewrite longer than
                                    // kMaxText is dropped for the original
        bool dropEmptyCandidates;   // an empty candidate text never reaches webrtcbin
    };

    // The text that goes to webrtcbin for a server candidate: the host
    // (not a dotted address) replaced by the looked-up address, as policy
    // says; nullopt for none. droppedSize, when given, receives the length
    // of a rewrite that was dropped for the original (else it is left).
    static std::optional<std::string> Rewritten(const std::string& candidate, const std::string& host,
                                                bool hostIsAddress, const std::string& address,
                                                const Policy& policy, size_t* droppedSize = nullptr);

    // Ends the stream; fault makes the program's exit status non-zero.
    void End(bool fault);
    bool Faulted() const { return mbFault; }
    // A record on our data channel; false when it is not open or text is empty.
    bool SendOnDataChannel(const std::string& text);

protected:
    explicit cPublishSession(const Policy& policy) : mPolicy(policy) {}
    virtual ~cPublishSession();
    cPublishSession(const cPublishSession&) = delete;
    cPublishSession& operator=(const cPublishSession&) = delete;

    // The loop that Finish quits (not owned).
    void SetLoop(GMainLoop* loop) { mpLoop = loop; }
    // Which server and stream this session publishes; the configuration
    // and token must outlive the session. Before Connect.
    void Bind(const cPublisherConfig& config, const std::string& streamId, const cSecret& token);
    // Starts the WebSocket handshake to the bound server ("wss://host:port
    // endpoint"); a URL or CA file that is not usable ends the stream.
    void Connect();
    // Runs the monitor every periodMs, from delayMs on (0: from now).
    void ScheduleMonitor(guint delayMs, guint periodMs);
    // The server's message is no longer acted on (the end is coming).
    void StopActing() { mbEnding = true; }
    bool Ending() const { return mbEnding; }

    // Reactions to the server, for OnServerMessage.
    // Launches the pipeline (LaunchText) with its session and data
    // channel; false when anything failed (the entry is left for the end,
    // or for ReleaseEntry).
    bool CreateReceiverEntry();
    void SetAnswer(const std::string& sdp);
    void TakeCandidate(unsigned label, const std::string& candidate);
    void PongSeen() { mMonitor.PongSeen(); }

    // Stops and releases the pipeline (BeforeEntryRelease first); a second
    // call does nothing.
    void ReleaseEntry();
    // From now on the end leaves the pipeline's stop to StopLeftPipeline:
    // sessions that share one context then stop their pipelines at once,
    // each on its own thread, instead of one after another on the context.
    void LeavePipelineStop() { mbLeavePipelineStop = true; }
    // After the loop quit, off the context: stops the pipeline the end
    // left (nothing when there is none).
    void StopLeftPipeline();
    ReceiverEntry& Entry() { return mEntry; }
    const ReceiverEntry& Entry() const { return mEntry; }
    const std::string& StreamId() const { return msStreamId; }

    // The program's part.
    virtual void OnServerMessage(const std::string& payload) = 0;
    virtual std::string LaunchText() = 0;
    // webrtcbin is found: relays, bundle policy.
    virtual void ConfigureWebrtcbin(GstElement* webrtcbin) = 0;
    // Right after the launch, before webrtcbin is checked.
    virtual void OnPipelineLaunched(const std::string& /*launch*/) {}
    // The pipeline is PLAYING; false fails the entry.
    virtual bool OnPipelinePlaying() { return true; }
    virtual void BeforeEntryRelease() {}
    virtual bool ChannelOpen() const = 0;
    virtual MonitorShared& MonitorCounts() = 0;
    virtual void SendConnStatus() = 0;
    // Our channel opened while the stream is not ending.
    virtual void OnChannelOpened() = 0;
    // Our channel closed or failed while the stream is not ending; the
    // stream then ends as a fault.
    virtual void OnChannelLost(bool error) = 0;
    // Text from the viewer on a data channel.
    virtual void OnChannelText(const std::string& text) = 0;
    // The WebSocket closed, by the server when byServer (then a fault).
    virtual void OnWebSocketClosed(bool byServer) = 0;
    // The monitor found the program interrupted.
    virtual void OnMonitorInterrupted() { End(false); }
    virtual void OnFault() {}
    // Finish, before the pipeline stops; then after the WebSocket closed.
    virtual void OnFinishing() = 0;
    virtual void OnFinished() {}

    // The program's log lines.
    virtual void SayUrlUnusable() = 0;
    virtual void SayHandshakeFailed(const std::string& error) = 0;
    virtual void SayTokenComputed() = 0;
    virtual void SayOfferFailed() = 0;
    virtual void SayLaunchFailed(const char* error) = 0;
    virtual void SayNoWebrtcbin() = 0;
    virtual void SayNoDataChannel() = 0;
    // A pipeline error (debug may be null); the stream then ends as a fault.
    virtual void SayPipelineError(const std::string& error, const char* debug) = 0;
    virtual void SayEndOfStream() = 0;
    virtual void SayPipelineWarning(const char* /*warning*/) {}
    virtual void SayCandidateRefused(cRemoteCandidates::Verdict verdict, size_t size) = 0;
    virtual void SayLookupFailed() = 0;
    // size: the dropped rewrite's length.
    virtual void SayRewriteTooLong(size_t size) = 0;
    // Also for an answer webrtcbin refused.
    virtual void SayAnswerUnusable() = 0;
    virtual void SayAnswerRepeated() = 0;
    // A message of more than bound bytes; the WebSocket closed for it and
    // the stream ends as a fault.
    virtual void SayMessageTooLarge(uint64_t bound) = 0;
    virtual void SayMonitorEnd(const cConnectionMonitor::Result& result) = 0;

private:
    void OnConnected(bool ok, const std::string& error);
    void OnMessage(const std::string& payload, bool binary);
    void OnClosed();
    cWebRtcSession::Handlers SessionHandlers();
    bool OwnChannel(GstWebRTCDataChannel* channel) const;
    void OnChannelGone(bool error);
    static gboolean BusCall(GstBus* bus, GstMessage* message, gpointer self);
    void OnBus(GstMessage* message);
    void AddCandidates();
    void StartMonitor();
    bool MonitorTick();
    void Finish();

    const Policy mPolicy;
    const cPublisherConfig* mpConfig = nullptr;
    std::string msStreamId;
    const cSecret* mpToken = nullptr;
    GMainLoop* mpLoop = nullptr;

    std::unique_ptr<cWebSocketClient> mpWs;
    ReceiverEntry mEntry;
    bool mbLeavePipelineStop = false;
    GstElement* mpLeftPipeline = nullptr; // running, for StopLeftPipeline

    cConnectionMonitor mMonitor;
    guint miMonitorPeriodMs = 0;
    guint mMonitorStart = 0;
    guint mMonitorTimer = 0;

    // Candidates wait for the host's address (looked up once, without
    // blocking) when the host is a name.
    cRemoteCandidates mCandidates;
    std::string msHostAddress;
    cHostResolver mResolver;

    bool mbAnswerTaken = false;
    bool mbFault = false;
    bool mbEnding = false; // no server message is acted on any more
    bool mbFinishQueued = false;
    bool mbFinished = false;
};
