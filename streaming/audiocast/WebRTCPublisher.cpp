/*
 * Runs one publishing session without video on a GLib main loop and returns once it has ended.
 * Start sets up the stop watch, the WebSocket, the monitor and the feed, then blocks in the loop;
 * each server message goes through DecideOnServerMessage to Carry, which builds the pipeline,
 * feeds it candidates and the answer, or ends the stream. The channel callbacks keep
 * mbChannelOpen, which the feed, the session and the status report read. OnFinishing stops the
 * feed and the watch, and the Say methods turn session events into log lines.
 */
#include "WebRTCPublisher.h"

#include "AudiocastLaunch.h"
#include "LogText.h"
#include "PublisherSignals.h"
#include "RelaySettings.h"
#include "Singleton.h"
#include "StopDeadline.h"

#include <glib-unix.h>

#include <cinttypes>
#include <cstdio>

namespace audiocast {

namespace {

constexpr guint kMonitorPeriodMs = 3000;

// What Audiocast does its own way in the shared session steps.
constexpr cPublishSession::Policy kPolicy{
    "sendrecv", // webrtcbinName
    false,      // video
    true,       // textFramesOnly
    true,       // candidateIdAsText
    cPublishSession::DataChannel::Required,
    true,       // ownChannelOnly: the viewer's channel may talk, not end the stream
    false,      // lookupFailureEnds: the candidates go unchanged
    true,       // rewriteAnyCase
    false,      // dropEmptyCandidates
};

} // namespace

WebRTCPublisher* WebRTCPublisher::GetInstance()
{
    return cSingleton<WebRTCPublisher>::Get();
}

void WebRTCPublisher::DeleteInstance()
{
    cSingleton<WebRTCPublisher>::Delete();
}

WebRTCPublisher::WebRTCPublisher()
    : cPublishSession(kPolicy), mStatus([](const std::string& line) { printf("%s\n", line.c_str()); })
{
}

WebRTCPublisher::~WebRTCPublisher()
{
    // Done here and not left to the base destructor: by then this class's overrides and members
    // are gone.
    ReleaseEntry();
    DestroyMqSockets();
}

void WebRTCPublisher::SendConnStatus()
{
    // The report carries the flag as it is at the call, so callers change mbChannelOpen first.
    mStatus.SendBoardConnStatus(streamId, config.Host(), config.Port(), mbChannelOpen);
}

void WebRTCPublisher::DestroyMqSockets()
{
    mStatus.Destroy();
    mFeed.DestroySockets();
}

void WebRTCPublisher::Start()
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    SetLoop(loop);
    // A readable wake descriptor ends the stream from inside the loop, and not as a fault.
    mWakeWatch = g_unix_fd_add(
        publishersignals::WakeFd(), G_IO_IN,
        [](gint, GIOCondition, gpointer self) -> gboolean {
            auto* publisher = static_cast<WebRTCPublisher*>(self);
            // Cleared before End, because returning G_SOURCE_REMOVE already drops the source;
            // OnFinishing must not remove the same id again.
            publisher->mWakeWatch = 0;
            publisher->End(false);
            return G_SOURCE_REMOVE;
        },
        this);
    Bind(config, streamId, config.StreamToken());
    Connect();
    ScheduleMonitor(0, kMonitorPeriodMs);
    // The feed gets three callbacks: send a record, ask whether the channel is open, and end the
    // stream without a fault. They capture this object, so the feed must be stopped before it
    // goes.
    mFeed.Start(options.streamId, streamId, periods,
                {[this](const std::string& record) { return SendOnDataChannel(record); }, [this] { return mbChannelOpen; },
                 [this] { End(false); }});
    // A stop ends the stream (its pipeline and WebSocket) inside the loop.
    StopStage("the stream");
    g_main_loop_run(loop);
    // The session lets go of the loop before the reference is dropped, so it never holds a freed
    // pointer.
    SetLoop(nullptr);
    g_main_loop_unref(loop);
    // The WebSocket ends its close handshake here.
    StopStage("the WebSocket close");
    // The loop no longer runs, so the closes are finished on the default context, the one the loop
    // was created on, within the given wait.
    cWebSocketClient::FinishCloses(g_main_context_default(), publishersignals::CloseWaitMs());
}

void WebRTCPublisher::OnServerMessage(const std::string& payload)
{
    Carry(DecideOnServerMessage(payload));
}

void WebRTCPublisher::Carry(const Decision& d)
{
    // Whether "start" has built the pipeline yet; candidates and answers, good or bad, count only
    // after that.
    const bool entry = Entry().webrtcbin != nullptr;
    // A case that returns leaves the stream running, one that breaks goes on to End below. The
    // optional fields are dereferenced unchecked because each reaction is chosen only when the
    // fields it uses are present.
    switch (d.reaction) {
    case Reaction::Ignore:
        return;
    case Reaction::EndNoCommand:
        fprintf(stderr, "Received message without command field\n");
        break;
    case Reaction::EndError:
        fprintf(stderr, "Received error message field\n");
        break;
    case Reaction::EndNoStreamId:
        fprintf(stderr, "Received message without streamId field\n");
        break;
    case Reaction::Start:
        if (entry)
            return; // a second "start": the pipeline runs already
        msEntryId = *d.message.streamId;
        if (CreateReceiverEntry())
            return;
        ReleaseEntry();
        break;
    case Reaction::Stop:
        printf("Stop from server\n");
        break;
    case Reaction::Pong:
        PongSeen();
        return;
    case Reaction::AddCandidate:
        // A candidate that arrives before the pipeline is dropped, not kept for later.
        if (entry)
            TakeCandidate(*d.message.label, *d.message.candidate);
        return;
    case Reaction::SetAnswer:
        if (entry)
            SetAnswer(*d.message.sdp);
        return;
    case Reaction::EndBadCandidate:
        if (!entry)
            return; // ignored until the pipeline exists
        fprintf(stderr, "Received ICE message without candidate or label\n");
        break;
    case Reaction::EndBadAnswer:
        if (!entry)
            return;
        // Names the first check that failed: type missing, type other than "answer", else the SDP
        // missing or empty. The type must be tested for presence before it is read.
        if (!d.message.type)
            fprintf(stderr, "Received message without type field\n");
        else if (*d.message.type != "answer")
            fprintf(stderr, "Received message type not answer\n");
        else
            fprintf(stderr, "Received SDP message without SDP string\n");
        break;
    case Reaction::PublishFinished:
        printf("notification definition %s\n", LogShownText(*d.message.definition).c_str());
        break;
    }
    // Stop and PublishFinished give false here; EndError, for example, gives true.
    End(IsFault(d.reaction));
}

std::string WebRTCPublisher::LaunchText()
{
    // The qualified name reaches the free function; a plain LaunchText() would find this method
    // and call itself without end.
    return audiocast::LaunchText();
}

void WebRTCPublisher::ConfigureWebrtcbin(GstElement* webrtcbin)
{
    ApplyRelays(webrtcbin, config);
}

// Only our own channel carries the records; the viewer's may talk too.
void WebRTCPublisher::OnChannelOpened()
{
    printf("Data channel opened\n");
    // Set before the report, which reads it.
    mbChannelOpen = true;
    SendConnStatus();
}

void WebRTCPublisher::OnChannelLost(bool error)
{
    // No status goes out here; OnFinishing reports the closed channel.
    mbChannelOpen = false;
    fprintf(stderr, error ? "Data channel error\n" : "Data channel closed\n");
}

void WebRTCPublisher::OnChannelText(const std::string& text)
{
    // Text from the channel is passed to the status publisher; a failure is only logged and the
    // stream goes on.
    if (!mStatus.SendCmdStatus(text))
        fprintf(stderr, "Failed to send back response\n");
}

void WebRTCPublisher::OnWebSocketClosed(bool byServer)
{
    // A close from our own side passes without a line.
    if (byServer)
        fprintf(stderr, "WebSocket connection closed\n");
}

void WebRTCPublisher::OnFinishing()
{
    // The feed stops first, as its callbacks use the channel and the flag cleared below.
    mFeed.Stop();
    if (mWakeWatch != 0)
        g_source_remove(mWakeWatch);
    mWakeWatch = 0;
    // Cleared before the last report, so that it shows the channel as closed.
    mbChannelOpen = false;
    SendConnStatus();
}

void WebRTCPublisher::SayUrlUnusable()
{
    fprintf(stderr, "WebSocket URL or CA file not usable\n");
}

void WebRTCPublisher::SayHandshakeFailed(const std::string& error)
{
    fprintf(stderr, "WebSocket handshake failed: %s\n", error.c_str());
}

void WebRTCPublisher::SayTokenComputed()
{
    // Tells only that the hash was made; its value stays out of the output.
    printf("SHA256 Hash: computed\n");
}

void WebRTCPublisher::SayOfferFailed()
{
    fprintf(stderr, "Failed to get session description\n");
}

void WebRTCPublisher::SayLaunchFailed(const char* error)
{
    fprintf(stderr, "Could not create WebRTC pipeline: %s\n", error);
}

void WebRTCPublisher::SayNoWebrtcbin()
{
    fprintf(stderr, "receiver_entry->webrtcbin != NULL\n");
}

void WebRTCPublisher::SayNoDataChannel()
{
    fprintf(stderr, "Could not create data channel\n");
}

void WebRTCPublisher::SayPipelineError(const std::string& error, const char* debug)
{
    // The debug text may be null, which %s must not be given.
    fprintf(stderr, "Pipeline error: %s (%s)\n", error.c_str(), debug != nullptr ? debug : "none");
}

void WebRTCPublisher::SayEndOfStream()
{
    fprintf(stderr, "Pipeline end of stream\n");
}

void WebRTCPublisher::SayCandidateRefused(cRemoteCandidates::Verdict verdict, size_t size)
{
    // Every verdict other than TooMany is reported by the candidate's length.
    if (verdict == cRemoteCandidates::Verdict::TooMany)
        fprintf(stderr, "More than %zu candidates from the server\n", cRemoteCandidates::kMaxPerStream);
    else
        fprintf(stderr, "Candidate of %zu characters from the server\n", size);
}

void WebRTCPublisher::SayLookupFailed()
{
    fprintf(stderr, "Error: Failed to get IP of domain\n");
}

void WebRTCPublisher::SayRewriteTooLong(size_t size)
{
    // The number shown is one above the text's length: a size of 300 prints 301.
    fprintf(stderr, "new_candidate_buf_size error %zu\n", size + 1);
}

void WebRTCPublisher::SayAnswerUnusable()
{
    fprintf(stderr, "Could not parse SDP string\n");
}

void WebRTCPublisher::SayAnswerRepeated()
{
    fprintf(stderr, "Received a second SDP answer\n");
}

void WebRTCPublisher::SayMessageTooLarge(uint64_t bound)
{
    fprintf(stderr, "Message of more than %" PRIu64 " bytes from the server\n", bound);
}

void WebRTCPublisher::SayMonitorEnd(const cConnectionMonitor::Result& r)
{
    switch (r.verdict) {
    case cConnectionMonitor::Verdict::DataChannelNeverOpened:
        fprintf(stderr, "Data channel not opened after %d checks\n", r.count);
        break;
    case cConnectionMonitor::Verdict::NoConnection:
        fprintf(stderr, "No WebSocket connection\n");
        break;
    case cConnectionMonitor::Verdict::WebSocketNotOpen:
        fprintf(stderr, "WebSocket not open after %d checks\n", r.count);
        break;
    case cConnectionMonitor::Verdict::PongTimeout:
        fprintf(stderr, "No pong after %d pings\n", r.count);
        break;
    // Other verdicts print nothing.
    default:
        break;
    }
}

} // namespace audiocast
