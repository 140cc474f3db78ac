/*
 * Carries one publishing session from the WebSocket connection to its teardown. Once connected it
 * sends the publish message, then passes the offer, the answer and candidates between the server
 * and the webrtcbin of the pipeline it launches. The bus, the data channel and a periodic monitor
 * watch for the end. Whatever ends the session calls End, which sets mbEnding and queues Finish
 * once; Finish stops the timers, releases the pipeline entry, then the socket, and quits the loop.
 * mPolicy and the hook methods hold what differs between publishers.
 */
#include "PublishSession.h"

#include "PublishToken.h"
#include "PublisherConfig.h"
#include "PublisherSignals.h"
#include "SignalMessages.h"

#include <gst/webrtc/webrtc.h>

#include <functional>

namespace {

// Runs fn once on the default context from an idle callback.
void Later(std::function<void()> fn)
{
    // GLib runs the destroy function when the source goes, so fn is freed after its one call. The
    // source id is not kept: whatever fn captures must live until the callback has run.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Clearing the id makes a second call do nothing. A timer that ends itself must clear its id too,
// since GLib complains about removing a source that is gone.
void RemoveSource(guint& id)
{
    if (id != 0)
        g_source_remove(id);
    id = 0;
}

} // namespace

// A pipeline that ReleaseEntry set aside without stopping is stopped here at the latest.
cPublishSession::~cPublishSession()
{
    StopLeftPipeline();
}

// Puts the looked-up address in place of the server's host name in a candidate. No value means the
// candidate is not to be passed on. *droppedSize is written only when the rewritten text was too
// long, so the caller sets it to 0 first.
std::optional<std::string> cPublishSession::Rewritten(const std::string& candidate, const std::string& host,
                                                      bool hostIsAddress, const std::string& address,
                                                      const Policy& policy, size_t* droppedSize)
{
    std::string text = candidate;
    if (!hostIsAddress && address != host) {
        std::string rewritten = signalling::ReplaceAll(candidate, host, address, policy.rewriteAnyCase);
        // The main board's publisher never handed webrtcbin more than its
        // candidate buffer held: the original goes instead.
        if (policy.rewriteAnyCase && rewritten.size() > cRemoteCandidates::kMaxText) {
            if (droppedSize != nullptr)
                *droppedSize = rewritten.size();
        } else {
            text = std::move(rewritten);
        }
    }
    if (text.empty() && policy.dropEmptyCandidates)
        return std::nullopt;
    return text;
}

// The stream id is copied, but config and token are kept as pointers and must outlive their use
// here. Connect reads both the host and the port through mpConfig, so Bind comes first.
void cPublishSession::Bind(const cPublisherConfig& config, const std::string& streamId, const cSecret& token)
{
    mpConfig = &config;
    msStreamId = streamId;
    mpToken = &token;
}

void cPublishSession::Connect()
{
    // Every run uses TLS.
    const std::string url =
        "wss://" + mpConfig->Host() + ":" + std::to_string(mpConfig->Port()) + mpConfig->Endpoint();
    mpWs = std::make_unique<cWebSocketClient>(cWebSocketClient::Handlers{
        [this](bool ok, const std::string& error) { OnConnected(ok, error); },
        [this](const std::string& payload, bool binary) { OnMessage(payload, binary); }, [this] { OnClosed(); }});
    // A URL of more than 255 bytes is refused before the client sees it.
    if (url.size() > 255 || !mpWs->Connect(url, mpConfig->CaFile())) {
        SayUrlUnusable();
        End(true);
    }
}

void cPublishSession::OnConnected(bool ok, const std::string& error)
{
    if (!ok) {
        SayHandshakeFailed(error);
        End(true);
        return;
    }
    // The token and the publish text are secrets: neither is printed.
    const cSecret token = PublishToken(PublishTokenInput(msStreamId, *mpToken));
    SayTokenComputed();
    // The last two flags are opposites, so exactly one of them is set.
    mpWs->SendText(signalling::PublishMessage(msStreamId, token, mPolicy.video, !mPolicy.video));
}

void cPublishSession::OnMessage(const std::string& payload, bool binary)
{
    if (binary && mPolicy.textFramesOnly)
        return; // only text messages are the server's
    // The socket stays open between End and Finish; what the server sends in that time is dropped.
    if (!mbEnding)
        OnServerMessage(payload);
}

void cPublishSession::OnClosed()
{
    if (mbFinished)
        return;
    // The server closing a stream it was serving is a fault, and so is a
    // message past the bound (the client closed for it); a close that
    // follows our own ending is not.
    if (mpWs != nullptr && mpWs->MessageTooLarge() && !mbEnding)
        SayMessageTooLarge(cWebSocketClient::kMaxMessage);
    // Taken before End sets mbEnding: a close that comes while nothing was ending is a fault, one
    // after our own End adds none.
    const bool byServer = !mbEnding;
    OnWebSocketClosed(byServer);
    End(byServer);
}

// Builds the pipeline and its helpers in mEntry. The session connects to webrtcbin's signals
// before the pipeline starts, so the first request for negotiation is not missed. On false,
// whatever was built stays in mEntry until ReleaseEntry.
bool cPublishSession::CreateReceiverEntry()
{
    const std::string launch = LaunchText();
    GError* error = nullptr;
    mEntry.pipeline = gst_parse_launch(launch.c_str(), &error);
    // gst_parse_launch can return a pipeline and an error together; that counts as a failure too.
    if (mEntry.pipeline == nullptr || error != nullptr) {
        SayLaunchFailed(error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    mEntry.webrtcbin = gst_bin_get_by_name(GST_BIN(mEntry.pipeline), mPolicy.webrtcbinName);
    OnPipelineLaunched(launch);
    if (mEntry.webrtcbin == nullptr) {
        SayNoWebrtcbin();
        return false;
    }
    ConfigureWebrtcbin(mEntry.webrtcbin);
    mEntry.session = std::make_unique<cWebRtcSession>(mEntry.webrtcbin, nullptr, SessionHandlers());
    GstBus* bus = gst_element_get_bus(mEntry.pipeline);
    mEntry.busWatch = gst_bus_add_watch(bus, BusCall, this);
    gst_object_unref(bus);
    // webrtcbin makes data channels only from the READY state on, and the channel must exist
    // before PLAYING for the first offer to include it.
    if (mPolicy.dataChannel != DataChannel::None) {
        gst_element_set_state(mEntry.pipeline, GST_STATE_READY);
        mEntry.localChannel = mEntry.session->CreateDataChannel("channel");
        if (mEntry.localChannel == nullptr) {
            SayNoDataChannel();
            if (mPolicy.dataChannel == DataChannel::Required)
                return false;
        }
    }
    // Only FAILURE is an error here; a pipeline that is still changing state reports ASYNC.
    if (gst_element_set_state(mEntry.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    return OnPipelinePlaying();
}

// Normally releases everything at once. With mbLeavePipelineStop set, the pipeline is set aside in
// mpLeftPipeline for StopLeftPipeline; at most one is held, so an earlier one is stopped before it
// is replaced.
void cPublishSession::ReleaseEntry()
{
    BeforeEntryRelease();
    if (!mbLeavePipelineStop) {
        mEntry.Release();
        return;
    }
    GstElement* pipeline = mEntry.ReleaseKeepingPipeline();
    if (pipeline != nullptr) {
        ReceiverEntry::StopPipeline(mpLeftPipeline); // one left before
        mpLeftPipeline = pipeline;
    }
}

void cPublishSession::StopLeftPipeline()
{
    ReceiverEntry::StopPipeline(mpLeftPipeline);
    mpLeftPipeline = nullptr;
}

// The handlers capture this without owning it. cWebRtcSession calls none of them after its
// destruction, so the session in mEntry must go before this object does.
cWebRtcSession::Handlers cPublishSession::SessionHandlers()
{
    cWebRtcSession::Handlers h;
    h.onOffer = [this](const std::string& sdp) {
        if (mpWs != nullptr)
            mpWs->SendText(signalling::OfferMessage(msStreamId, sdp));
    };
    h.onOfferFailed = [this] { SayOfferFailed(); };
    h.onCandidate = [this](unsigned mline, const std::string& candidate) {
        if (mpWs != nullptr)
            mpWs->SendText(signalling::CandidateMessage(msStreamId, mline, candidate, mPolicy.candidateIdAsText));
    };
    h.onRemoteDataChannel = [this](GstWebRTCDataChannel* channel) { mEntry.KeepRemoteChannel(channel); };
    h.onChannelOpen = [this](GstWebRTCDataChannel* channel) {
        if (OwnChannel(channel) && !mbEnding)
            OnChannelOpened();
    };
    h.onChannelClose = [this](GstWebRTCDataChannel* channel) {
        if (OwnChannel(channel))
            OnChannelGone(false);
    };
    h.onChannelError = [this](GstWebRTCDataChannel* channel) {
        if (OwnChannel(channel))
            OnChannelGone(true);
    };
    h.onChannelText = [this](const std::string& text) { OnChannelText(text); };
    // This can come after SetRemoteAnswer returned true and mbAnswerTaken was set, as webrtcbin
    // judges the answer later.
    h.onAnswerRefused = [this] {
        if (mbEnding)
            return;
        SayAnswerUnusable();
        End(true);
    };
    return h;
}

// Without ownChannelOnly every watched channel counts, so the close of one that the peer announced
// ends the session as well.
bool cPublishSession::OwnChannel(GstWebRTCDataChannel* channel) const
{
    return !mPolicy.ownChannelOnly || channel == mEntry.localChannel;
}

// Losing a channel is a fault only while the session runs; during an ending it is expected.
void cPublishSession::OnChannelGone(bool error)
{
    if (mbEnding)
        return;
    OnChannelLost(error);
    End(true);
}

// True means the text was handed to the channel, not that it arrived. It goes as a C string and so
// ends at its first zero byte.
bool cPublishSession::SendOnDataChannel(const std::string& text)
{
    if (mEntry.localChannel == nullptr || !ChannelOpen() || text.empty())
        return false;
    gst_webrtc_data_channel_send_string(mEntry.localChannel, text.c_str());
    return true;
}

// The watch delivers messages from the main loop rather than on a streaming thread; TRUE keeps it
// installed for the next message.
gboolean cPublishSession::BusCall(GstBus*, GstMessage* message, gpointer self)
{
    static_cast<cPublishSession*>(self)->OnBus(message);
    return TRUE;
}

void cPublishSession::OnBus(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        // A publisher's stream is not meant to run out, so its end is a fault like an error.
        SayEndOfStream();
        End(true);
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        SayPipelineError(error != nullptr ? error->message : "?", debug);
        g_clear_error(&error);
        g_free(debug);
        End(true); // nothing streams any more
        break;
    }
    case GST_MESSAGE_WARNING: {
        GError* warning = nullptr;
        gst_message_parse_warning(message, &warning, nullptr);
        SayPipelineWarning(warning != nullptr ? warning->message : "?");
        g_clear_error(&warning);
        break;
    }
    // An element's latency changed: the pipeline has to work out the total again and hand it to
    // its sinks.
    case GST_MESSAGE_LATENCY:
        if (mEntry.pipeline != nullptr)
            gst_bin_recalculate_latency(GST_BIN(mEntry.pipeline));
        break;
    default:
        break;
    }
}

void cPublishSession::SetAnswer(const std::string& sdp)
{
    // One offer, one answer: a server that answers again (and again: each
    // answer sets webrtcbin to work) breaks the protocol.
    if (mbAnswerTaken) {
        SayAnswerRepeated();
        End(true);
        return;
    }
    if (mEntry.session != nullptr && mEntry.session->SetRemoteAnswer(sdp)) {
        mbAnswerTaken = true;
        return;
    }
    // An answer that is no answer to our offer is a message the protocol
    // does not allow.
    SayAnswerUnusable();
    End(true);
}

// Each candidate is stored in mCandidates first. Those that arrive during the host lookup wait
// there, so three received before the address is known are all added by the one AddCandidates that
// follows it.
void cPublishSession::TakeCandidate(unsigned label, const std::string& candidate)
{
    if (mEntry.session == nullptr)
        return; // no pipeline yet: nothing to add it to
    const cRemoteCandidates::Verdict verdict = mCandidates.Take(label, candidate);
    if (verdict != cRemoteCandidates::Verdict::Kept) {
        SayCandidateRefused(verdict, candidate.size());
        End(true);
        return;
    }
    // A non-empty msHostAddress means an earlier lookup has finished, even if it failed.
    if (mpConfig->HostIsAddress() || !msHostAddress.empty()) {
        AddCandidates();
        return;
    }
    // Once: a pending lookup is not started again.
    mResolver.Resolve(mpConfig->Host(), [this](const std::string& address) {
        // Where a failed lookup does not end the session, the host name itself is stored as the
        // address. Rewritten then finds the two equal and changes nothing, and later candidates
        // start no new lookup.
        if (address.empty()) {
            SayLookupFailed();
            if (mPolicy.lookupFailureEnds) {
                End(true);
                return;
            }
        }
        // A failed lookup leaves the candidates as they are.
        msHostAddress = address.empty() ? mpConfig->Host() : address;
        AddCandidates();
    });
}

void cPublishSession::AddCandidates()
{
    for (const auto& [label, candidate] : mCandidates.Drain()) {
        // Reset for each candidate, or one that was too long would be reported again for the next.
        size_t dropped = 0;
        const std::optional<std::string> text =
            Rewritten(candidate, mpConfig->Host(), mpConfig->HostIsAddress(), msHostAddress, mPolicy, &dropped);
        if (dropped != 0)
            SayRewriteTooLong(dropped);
        if (text && mEntry.session != nullptr)
            mEntry.session->AddCandidate(label, *text);
    }
}

// The delay comes on top of the first period: with a delay of 5000 and a period of 1000 the first
// tick runs after about 6000 ms. With no delay it runs after one period.
void cPublishSession::ScheduleMonitor(guint delayMs, guint periodMs)
{
    miMonitorPeriodMs = periodMs;
    if (delayMs == 0) {
        StartMonitor();
        return;
    }
    mMonitorStart = g_timeout_add(delayMs, [](gpointer self) -> gboolean {
        static_cast<cPublishSession*>(self)->StartMonitor();
        return G_SOURCE_REMOVE;
    }, this);
}

void cPublishSession::StartMonitor()
{
    // The one-shot timer that led here removes itself on return, so Finish must not find its id.
    mMonitorStart = 0;
    mMonitorTimer = g_timeout_add(miMonitorPeriodMs, [](gpointer self) -> gboolean {
        auto* session = static_cast<cPublishSession*>(self);
        if (session->MonitorTick())
            return G_SOURCE_CONTINUE;
        // Returning G_SOURCE_REMOVE destroys the timer; a kept id would make Finish remove it a
        // second time.
        session->mMonitorTimer = 0;
        return G_SOURCE_REMOVE;
    }, this);
}

// Gathers the state of the connection and leaves the judgement to mMonitor. False stops the timer.
bool cPublishSession::MonitorTick()
{
    cConnectionMonitor::Inputs in;
    in.interrupted = publishersignals::InterruptCount() != 0;
    in.dataChannelOpen = ChannelOpen();
    in.hasConnection = mpWs != nullptr && mpWs->HasConnection();
    in.webSocketOpen = mpWs != nullptr && mpWs->IsOpen();
    const cConnectionMonitor::Result r = mMonitor.Tick(in, MonitorCounts());
    if (r.sendPing)
        mpWs->SendText(signalling::PingMessage());
    switch (r.verdict) {
    case cConnectionMonitor::Verdict::Continue:
        if (r.sendStatus)
            SendConnStatus();
        return true;
    // End is not called here; what follows an interrupt is up to OnMonitorInterrupted.
    case cConnectionMonitor::Verdict::Interrupted:
        OnMonitorInterrupted();
        return false;
    default:
        SayMonitorEnd(r);
        End(true);
        return false;
    }
}

// Finish is put off to an idle callback because callers are often handlers of the very objects it
// destroys: OnClosed runs inside a call from mpWs. A fault is never taken back. After a pipeline
// error and then an end of stream, OnFault has run twice but Finish is queued once.
void cPublishSession::End(bool fault)
{
    if (fault) {
        mbFault = true;
        OnFault();
    }
    mbEnding = true;
    if (mbFinishQueued)
        return;
    mbFinishQueued = true;
    Later([this] { Finish(); });
}

void cPublishSession::Finish()
{
    if (mbFinished)
        return;
    // Set before anything is released, so that a close reported during the teardown returns early
    // in OnClosed.
    mbFinished = true;
    mbEnding = true;
    // The timers and the lookup go first: their callbacks use the entry and the socket released
    // below.
    RemoveSource(mMonitorStart);
    RemoveSource(mMonitorTimer);
    mResolver.Cancel();
    // Nothing streams any more: the status must not say connected.
    OnFinishing();
    // The entry goes before the socket, since the session's handlers send through mpWs.
    ReleaseEntry();
    mpWs.reset(); // closes an open connection with 1000
    OnFinished();
    if (mpLoop != nullptr)
        g_main_loop_quit(mpLoop);
}
