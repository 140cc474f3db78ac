#include "WebRTCPublisher.h"

#include "AudiocastLaunch.h"
#include "LogText.h"
#include "PublishToken.h"
#include "PublisherSignals.h"
#include "RelaySettings.h"
#include "SignalMessages.h"
#include "Singleton.h"

#include <glib-unix.h>
#include <gst/webrtc/webrtc.h>

#include <cstdio>

namespace audiocast {

namespace {

constexpr int kMonitorPeriodMs = 3000;

// Runs fn once on the default context from an idle callback.
void Later(std::function<void()> fn)
{
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace

WebRTCPublisher* WebRTCPublisher::GetInstance()
{
    return cSingleton<WebRTCPublisher>::Get();
}

void WebRTCPublisher::DeleteInstance()
{
    cSingleton<WebRTCPublisher>::Delete();
}

WebRTCPublisher::WebRTCPublisher() : mStatus([](const std::string& line) { printf("%s\n", line.c_str()); }) {}

WebRTCPublisher::~WebRTCPublisher()
{
    ResetReceiverEntry();
    DestroyMqSockets();
}

void WebRTCPublisher::SendConnStatus()
{
    mStatus.SendBoardConnStatus(streamId, config.Host(), config.Port(), mbChannelOpen);
}

void WebRTCPublisher::DestroyMqSockets()
{
    mStatus.Destroy();
    mFeed.DestroySockets();
}

void WebRTCPublisher::Start()
{
    mpLoop = g_main_loop_new(nullptr, FALSE);
    mWakeWatch = g_unix_fd_add(
        publishersignals::WakeFd(), G_IO_IN,
        [](gint, GIOCondition, gpointer self) -> gboolean {
            auto* publisher = static_cast<WebRTCPublisher*>(self);
            publisher->mWakeWatch = 0;
            publisher->End(false);
            return G_SOURCE_REMOVE;
        },
        this);
    // Every run uses TLS: the option can only switch it on.
    const std::string url = "wss://" + config.Host() + ":" + std::to_string(config.Port()) + config.Endpoint();
    mpWs = std::make_unique<cWebSocketClient>(cWebSocketClient::Handlers{
        [this](bool ok, const std::string& error) { OnConnected(ok, error); },
        [this](const std::string& payload, bool binary) {
            if (!binary) // only text messages are the server's
                OnMessage(payload);
        },
        [this] {
            if (!mbEnding)
                fprintf(stderr, "WebSocket connection closed\n");
            End(!mbEnding);
        }});
    if (url.size() > 255 || !mpWs->Connect(url, config.CaFile())) {
        fprintf(stderr, "WebSocket URL or CA file not usable\n");
        End(true);
    }
    mMonitorTimer = g_timeout_add(kMonitorPeriodMs, [](gpointer self) -> gboolean {
        auto* publisher = static_cast<WebRTCPublisher*>(self);
        if (publisher->MonitorTick())
            return G_SOURCE_CONTINUE;
        publisher->mMonitorTimer = 0;
        return G_SOURCE_REMOVE;
    }, this);
    mFeed.Start(options.streamId, streamId, periods,
                {[this](const std::string& record) { return SendRecord(record); }, [this] { return mbChannelOpen; },
                 [this] { End(false); }});
    g_main_loop_run(mpLoop);
    g_main_loop_unref(mpLoop);
    mpLoop = nullptr;
    // The WebSocket ends its close handshake here; libsoup gives a server
    // that does not answer five seconds.
    GMainContext* context = g_main_context_default();
    const gint64 deadline = g_get_monotonic_time() + 6 * G_USEC_PER_SEC;
    while (cWebSocketClient::ClosesPending() > 0 && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(context, FALSE))
            g_usleep(1000);
    }
    while (g_main_context_iteration(context, FALSE)) {
    }
}

void WebRTCPublisher::OnConnected(bool ok, const std::string& error)
{
    if (!ok) {
        fprintf(stderr, "WebSocket handshake failed: %s\n", error.c_str());
        End(true);
        return;
    }
    // The token and the publish text are secrets: neither is printed.
    const cSecret token = PublishToken(PublishTokenInput(streamId, config.StreamToken()));
    printf("SHA256 Hash: computed\n");
    mpWs->SendText(signalling::PublishMessage(streamId, token, false, true));
}

void WebRTCPublisher::OnMessage(const std::string& payload)
{
    if (!mbEnding)
        Carry(DecideOnServerMessage(payload));
}

void WebRTCPublisher::Carry(const Decision& d)
{
    const bool entry = mEntry.webrtcbin != nullptr;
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
        if (CreateReceiverEntry(*d.message.streamId))
            return;
        break;
    case Reaction::Stop:
        printf("Stop from server\n");
        break;
    case Reaction::Pong:
        mMonitor.PongSeen();
        return;
    case Reaction::AddCandidate:
        if (entry)
            TakeCandidate(*d.message.label, *d.message.candidate);
        return;
    case Reaction::SetAnswer:
        if (!entry || mEntry.session->SetRemoteAnswer(*d.message.sdp))
            return;
        // An answer that is no SDP is a message the protocol does not allow.
        fprintf(stderr, "Could not parse SDP string\n");
        End(true);
        return;
    case Reaction::EndBadCandidate:
        if (!entry)
            return; // ignored until the pipeline exists
        fprintf(stderr, "Received ICE message without candidate or label\n");
        break;
    case Reaction::EndBadAnswer:
        if (!entry)
            return;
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
    End(IsFault(d.reaction));
}

bool WebRTCPublisher::CreateReceiverEntry(const std::string& id)
{
    msEntryId = id;
    GError* error = nullptr;
    mEntry.pipeline = gst_parse_launch(LaunchText().c_str(), &error);
    if (mEntry.pipeline == nullptr || error != nullptr) {
        fprintf(stderr, "Could not create WebRTC pipeline: %s\n", error != nullptr ? error->message : "?");
        g_clear_error(&error);
        ResetReceiverEntry();
        return false;
    }
    mEntry.webrtcbin = gst_bin_get_by_name(GST_BIN(mEntry.pipeline), "sendrecv");
    if (mEntry.webrtcbin == nullptr) {
        fprintf(stderr, "receiver_entry->webrtcbin != NULL\n");
        ResetReceiverEntry();
        return false;
    }
    ApplyRelays(mEntry.webrtcbin, config);
    mEntry.session = std::make_unique<cWebRtcSession>(mEntry.webrtcbin, nullptr, SessionHandlers());
    GstBus* bus = gst_element_get_bus(mEntry.pipeline);
    mEntry.busWatch = gst_bus_add_watch(bus, BusCall, this);
    gst_object_unref(bus);
    gst_element_set_state(mEntry.pipeline, GST_STATE_READY);
    mEntry.localChannel = mEntry.session->CreateDataChannel("channel");
    if (mEntry.localChannel == nullptr)
        fprintf(stderr, "Could not create data channel\n");
    if (mEntry.localChannel == nullptr || gst_element_set_state(mEntry.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        ResetReceiverEntry();
        return false;
    }
    return true;
}

void WebRTCPublisher::ResetReceiverEntry()
{
    mEntry.Release();
}

cWebRtcSession::Handlers WebRTCPublisher::SessionHandlers()
{
    cWebRtcSession::Handlers h;
    h.onOffer = [this](const std::string& sdp) {
        if (mpWs != nullptr)
            mpWs->SendText(signalling::OfferMessage(streamId, sdp));
    };
    h.onOfferFailed = [] { fprintf(stderr, "Failed to get session description\n"); };
    h.onCandidate = [this](unsigned mline, const std::string& candidate) {
        if (mpWs != nullptr)
            mpWs->SendText(signalling::CandidateMessage(streamId, mline, candidate, true));
    };
    h.onRemoteDataChannel = [this](GstWebRTCDataChannel* channel) { mEntry.KeepRemoteChannel(channel); };
    // Only our own channel carries the records; the viewer's may talk too.
    h.onChannelOpen = [this](GstWebRTCDataChannel* channel) {
        if (channel != mEntry.localChannel || mbEnding)
            return;
        printf("Data channel opened\n");
        mbChannelOpen = true;
        SendConnStatus();
    };
    h.onChannelClose = [this](GstWebRTCDataChannel* channel) {
        if (channel == mEntry.localChannel)
            OnChannelGone(false);
    };
    h.onChannelError = [this](GstWebRTCDataChannel* channel) {
        if (channel == mEntry.localChannel)
            OnChannelGone(true);
    };
    h.onChannelText = [this](const std::string& text) {
        if (!mStatus.SendCmdStatus(text))
            fprintf(stderr, "Failed to send back response\n");
    };
    return h;
}

gboolean WebRTCPublisher::BusCall(GstBus*, GstMessage* message, gpointer self)
{
    auto* publisher = static_cast<WebRTCPublisher*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        fprintf(stderr, "Pipeline error: %s (%s)\n", error != nullptr ? error->message : "?",
                debug != nullptr ? debug : "none");
        g_clear_error(&error);
        g_free(debug);
        publisher->End(true); // nothing streams any more
        break;
    }
    case GST_MESSAGE_EOS:
        fprintf(stderr, "Pipeline end of stream\n");
        publisher->End(true);
        break;
    case GST_MESSAGE_LATENCY:
        if (publisher->mEntry.pipeline != nullptr)
            gst_bin_recalculate_latency(GST_BIN(publisher->mEntry.pipeline));
        break;
    default:
        break;
    }
    return TRUE;
}

void WebRTCPublisher::TakeCandidate(unsigned label, const std::string& candidate)
{
    switch (mCandidates.Take(label, candidate)) {
    case cRemoteCandidates::Verdict::Kept:
        break;
    case cRemoteCandidates::Verdict::TooMany:
        fprintf(stderr, "More than %zu candidates from the server\n", cRemoteCandidates::kMaxPerStream);
        End(true);
        return;
    case cRemoteCandidates::Verdict::TooLong:
        fprintf(stderr, "Candidate of %zu characters from the server\n", candidate.size());
        End(true);
        return;
    }
    if (config.HostIsAddress() || !msHostAddress.empty()) {
        AddCandidates();
        return;
    }
    mResolver.Resolve(config.Host(), [this](const std::string& address) {
        if (address.empty())
            fprintf(stderr, "Error: Failed to get IP of domain\n");
        // A failed lookup leaves the candidates as they are.
        msHostAddress = address.empty() ? config.Host() : address;
        AddCandidates();
    });
}

void WebRTCPublisher::AddCandidates()
{
    for (const auto& [label, candidate] : mCandidates.Drain()) {
        std::string text = candidate;
        if (!config.HostIsAddress() && msHostAddress != config.Host()) {
            const std::string rewritten = signalling::ReplaceAll(candidate, config.Host(), msHostAddress, true);
            if (rewritten.size() > cRemoteCandidates::kMaxText)
                fprintf(stderr, "new_candidate_buf_size error %zu\n", rewritten.size() + 1);
            else
                text = rewritten;
        }
        if (mEntry.session != nullptr)
            mEntry.session->AddCandidate(label, text);
    }
}

bool WebRTCPublisher::MonitorTick()
{
    cConnectionMonitor::Inputs in;
    in.interrupted = publishersignals::InterruptCount() != 0;
    in.dataChannelOpen = mbChannelOpen;
    in.hasConnection = mpWs != nullptr && mpWs->HasConnection();
    in.webSocketOpen = mpWs != nullptr && mpWs->IsOpen();
    const cConnectionMonitor::Result r = mMonitor.Tick(in, mMonitorShared);
    if (r.sendPing)
        mpWs->SendText(signalling::PingMessage());
    switch (r.verdict) {
    case cConnectionMonitor::Verdict::Continue:
        if (r.sendStatus)
            SendConnStatus();
        return true;
    case cConnectionMonitor::Verdict::Interrupted:
        End(false);
        return false;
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
    }
    End(true);
    return false;
}

void WebRTCPublisher::OnChannelGone(bool error)
{
    if (mbEnding)
        return;
    mbChannelOpen = false;
    fprintf(stderr, error ? "Data channel error\n" : "Data channel closed\n");
    End(true);
}

bool WebRTCPublisher::SendRecord(const std::string& record)
{
    if (!mbChannelOpen || mEntry.localChannel == nullptr || record.empty())
        return false;
    gst_webrtc_data_channel_send_string(mEntry.localChannel, record.c_str());
    return true;
}

void WebRTCPublisher::End(bool fault)
{
    mbFault = mbFault || fault;
    if (mbEnding)
        return;
    mbEnding = true;
    Later([this] { Finish(); });
}

void WebRTCPublisher::Finish()
{
    if (mbFinished)
        return;
    mbFinished = true;
    mFeed.Stop();
    if (mMonitorTimer != 0)
        g_source_remove(mMonitorTimer);
    mMonitorTimer = 0;
    if (mWakeWatch != 0)
        g_source_remove(mWakeWatch);
    mWakeWatch = 0;
    mResolver.Cancel();
    // Nothing streams any more: the status must not say connected.
    mbChannelOpen = false;
    SendConnStatus();
    ResetReceiverEntry();
    mpWs.reset(); // closes an open connection with 1000
    if (mpLoop != nullptr)
        g_main_loop_quit(mpLoop);
}

} // namespace audiocast
