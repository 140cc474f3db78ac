#include "PublishStream.h"

#include "BroadcastRest.h"
#include "Cardcast.h"
#include "Console.h"
#include "LaunchTexts.h"
#include "LogText.h"
#include "PublishToken.h"
#include "PublisherConfig.h"
#include "PublisherSignals.h"
#include "SignalMessages.h"

#include <gst/app/gstappsrc.h>
#include <gst/webrtc/webrtc.h>

namespace cardcast {

namespace {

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

const char* Definition(const signalling::ServerMessage& m)
{
    return m.definition ? m.definition->c_str() : "None";
}

} // namespace

void cPublishStream::Run(int number, const cSecret* streamToken)
{
    if (streamToken == nullptr) {
        printf("userData is null\n");
        return;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auto* stream = new cPublishStream(number, *streamToken, loop);
    CONSOLE("[[%s]] :::: %s publish BEGIN APP", stream->msId.c_str(), stream->msId.c_str());
    Later([stream] { stream->Begin(); });
    g_main_loop_run(loop);
    // Finish ran on the context before the loop quit; nothing of the stream
    // is reachable from a callback any more.
    const std::string id = stream->msId;
    delete stream;
    g_main_loop_unref(loop);
    CARD_LOG(Info, "Main loop exited for stream %s. Terminating publish thread.", id.c_str());
    publishersignals::Interrupt();
    CONSOLE("[[%s]] :::: =========================END===================", id.c_str());
}

cPublishStream::cPublishStream(int number, const cSecret& token, GMainLoop* loop)
    : miNumber(number),
      msId(GenerateStreamId(cCardcast::GetInstance()->config.CustomerId(), cCardcast::GetInstance()->config.Unit(),
                            number)),
      mToken(token), mpLoop(loop)
{
}

cPublishStream::~cPublishStream() = default;

void cPublishStream::Begin()
{
    cCardcast* program = cCardcast::GetInstance();
    program->AddStream(this);
    if (publishersignals::InterruptCount() != 0) {
        End(false); // the program ended before this stream began
        return;
    }
    if (msId.empty()) {
        CONSOLE("Error: Invalid parameters in generateStreamId()");
        End(true);
        return;
    }
    const cPublisherConfig& config = program->config;
    const std::string url = "wss://" + config.Host() + ":" + std::to_string(config.Port()) + config.Endpoint();
    mpWs = std::make_unique<cWebSocketClient>(cWebSocketClient::Handlers{
        [this](bool ok, const std::string& error) { OnConnected(ok, error); },
        [this](const std::string& payload, bool) { OnMessage(payload); }, [this] { OnClosed(); }});
    if (url.size() > 255 || !mpWs->Connect(url, config.CaFile())) {
        CONSOLE("\n[[%s]] :::: Error: %s", msId.c_str(), "WebSocket URL or CA file not usable");
        End(true);
    }
}

void cPublishStream::OnConnected(bool ok, const std::string& error)
{
    if (!ok) {
        CONSOLE("\n[[%s]] :::: Error: %s", msId.c_str(), error.c_str());
        CARD_LOG(Error, "WebSocket handshake failed for stream %s: %s. Terminating application.", msId.c_str(),
                 error.c_str());
        End(true);
        return;
    }
    // The token and the publish text are secrets: neither is printed.
    const cSecret token = PublishToken(PublishTokenInput(msId, mToken));
    CONSOLE("[[%s]] :::: SHA256 Hash: computed", msId.c_str());
    const bool video = miNumber == kVideoStream;
    mpWs->SendText(signalling::PublishMessage(msId, token, video, !video));
}

void cPublishStream::OnMessage(const std::string& payload)
{
    if (mbEnding)
        return;
    const ServerDecision decision = DecideOnServerMessage(payload, miNumber == kVideoStream);
    Carry(decision, payload);
}

void cPublishStream::Carry(const ServerDecision& d, const std::string& text)
{
    const char* id = msId.c_str();
    if (SendsErrorRecord(d.reaction))
        cCardcast::GetInstance()->SendErrorRecord(msId, text, Definition(d.message));
    // The server's text as the console and the file log show it.
    const std::string shown = LogShownText(text);
    switch (d.reaction) {
    case Reaction::Ignore:
        CONSOLE_LIMITED("\n[[%s]] :::: Received massage invalid", id);
        return;
    case Reaction::EndEmpty:
        CARD_LOG(Info, "parse_req returned FALSE (empty message) for stream %s. Terminating application.", id);
        break;
    case Reaction::EndNotJson:
        CARD_LOG(Info, "parse_req returned FALSE for stream %s. Terminating application.", id);
        break;
    case Reaction::EndNoCommand:
        CONSOLE("\n[[%s]] :::: Error -> Received message without command field", id);
        CARD_LOG(Error, "Message without command field for stream %s. Terminating application.", id);
        break;
    case Reaction::Start:
        if (!CreateReceiverEntry()) {
            CONSOLE("[[%s]] :::: Error -> create_receiver_entry failed", id);
            CARD_LOG(Error, "Failed to create receiver entry for stream %s. Terminating application.", id);
            break;
        }
        mMonitorStart = g_timeout_add(1000, [](gpointer self) -> gboolean {
            static_cast<cPublishStream*>(self)->StartMonitor();
            return G_SOURCE_REMOVE;
        }, this);
        return;
    case Reaction::SetAnswer:
        if (mEntry.session != nullptr && mEntry.session->SetRemoteAnswer(*d.message.sdp))
            return;
        // An answer that is no SDP is a message the protocol does not allow.
        CONSOLE("\n[[%s]] :::: Error -> Could not parse SDP string", id);
        CARD_LOG(Error, "Answer not usable for stream %s. Terminating application.", id);
        End(true);
        return;
    case Reaction::EndBadAnswer:
        CONSOLE("\n[[%s]] :::: Error -> Received SDP message without SDP string", id);
        CARD_LOG(Error, "Answer without SDP for stream %s. Terminating application.", id);
        break;
    case Reaction::AddCandidate:
        TakeCandidate(*d.message.label, *d.message.candidate);
        return;
    case Reaction::EndBadCandidate:
        if (d.message.label)
            CONSOLE("\n[[%s]] :::: Error -> Received ICE message without ICE candidate string", id);
        else
            CONSOLE("\n[[%s]] :::: Error -> Received ICE message without mline index", id);
        CARD_LOG(Error, "Incomplete candidate for stream %s. Terminating application.", id);
        break;
    case Reaction::Pong:
        mMonitor.PongSeen();
        return;
    case Reaction::ErrorDelete:
    case Reaction::Error:
        CarryError(d, text);
        return;
    case Reaction::Stop:
        CARD_LOG(Debug, "%s %s", id, shown.c_str());
        CARD_LOG(Info, "Stop command received from server for stream %s. Terminating application.", id);
        CONSOLE("[[%s]] :::: Stop -> from Server %s", id, shown.c_str());
        break;
    case Reaction::PublishFinished:
    case Reaction::SessionRestored:
    case Reaction::PublishStarted:
    case Reaction::Notification:
        CarryNotification(d, text);
        return;
    case Reaction::EndUnknownCommand:
        CONSOLE("\n[[%s]] :::: Unknown message \"%s\" ", id, shown.c_str());
        CARD_LOG(Error, "Unknown message for stream %s. Terminating application.", id);
        break;
    }
    End(IsFault(d.reaction));
}

void cPublishStream::CarryError(const ServerDecision& d, const std::string& text)
{
    cCardcast* program = cCardcast::GetInstance();
    const char* id = msId.c_str();
    const std::string shown = LogShownText(text);
    CARD_LOG(Error, "%s %s", id, shown.c_str());
    if (d.reaction == Reaction::Error) {
        CONSOLE("\n[[%s]] :::: Error -> from Server %s", id, shown.c_str());
        End(true);
        return;
    }
    printf("\n[[%s]] :::: Error -> from Server %s\n", id, shown.c_str());
    mbEnding = true; // no further server message is acted on
    const cPublisherConfig& config = program->config;
    mpRest = std::make_unique<cBroadcastRest>(config.Host(), config.Port(), config.CaFile());
    mpRest->DeleteOnce(msId, [this](unsigned status, const std::string& reason) {
        const char* id = msId.c_str();
        if (status == 200) {
            CONSOLE("[[%s]] :::: stream delete request successful", id);
            CARD_LOG(Info, "Stream delete request successful for stream %s. Terminating application.", id);
        } else {
            CONSOLE("[[%s]] :::: Stream delete request failed: %u %s", id, status, LogShownText(reason).c_str());
            CARD_LOG(Error, "Stream delete request failed for stream %s: %u %s. Terminating application.", id,
                     status, LogShownText(reason).c_str());
        }
        End(true);
    });
}

void cPublishStream::CarryNotification(const ServerDecision& d, const std::string& text)
{
    cCardcast* program = cCardcast::GetInstance();
    const char* id = msId.c_str();
    // Notifications keep the stream: a server may send them without end.
    const std::string shown = LogShownText(text);
    // Each stream's at its own rate: one stream's flood holds back none of
    // another's.
    CONSOLE_LIMITED_KIND(&mNotificationKinds[0], "[[%s]] :::: Notifcation -> from Server %s", id, shown.c_str());
    CARD_LOG_LIMITED_KIND(&mNotificationKinds[1], Debug, "%s %s", id, shown.c_str());
    switch (d.reaction) {
    case Reaction::PublishFinished:
        CARD_LOG(Info, "Publish finished notification received for stream %s. Terminating application.", id);
        program->dataChannelOpen.store(false);
        program->Video().SetPublishStarted(false);
        publishersignals::Interrupt();
        End(false);
        return;
    case Reaction::SessionRestored: {
        CARD_LOG(Warning, "%s", shown.c_str());
        CARD_LOG(Info, "Session restored notification received for stream %s. Terminating application after cleanup.",
                 id);
        program->Video().SetPublishStarted(false);
        program->dataChannelOpen.store(false);
        mbEnding = true;
        const cPublisherConfig& config = program->config;
        mpRest = std::make_unique<cBroadcastRest>(config.Host(), config.Port(), config.CaFile());
        mpRest->DeleteUntilGone(msId, [this](bool) { End(false); });
        return;
    }
    case Reaction::PublishStarted:
        program->Video().SetPublishStarted(true);
        return;
    default:
        return;
    }
}

cWebRtcSession::Handlers cPublishStream::SessionHandlers()
{
    cWebRtcSession::Handlers h;
    h.onOffer = [this](const std::string& sdp) {
        if (mpWs != nullptr)
            mpWs->SendText(signalling::OfferMessage(msId, sdp));
    };
    h.onOfferFailed = [this] { CONSOLE("[[%s]] :::: Failed to get session description", msId.c_str()); };
    h.onCandidate = [this](unsigned mline, const std::string& candidate) {
        if (mpWs != nullptr)
            mpWs->SendText(signalling::CandidateMessage(msId, mline, candidate));
    };
    h.onRemoteDataChannel = [this](GstWebRTCDataChannel* channel) { mEntry.KeepRemoteChannel(channel); };
    h.onChannelOpen = [this](GstWebRTCDataChannel*) { OnChannelOpen(); };
    h.onChannelClose = [this](GstWebRTCDataChannel*) { OnChannelGone(false); };
    h.onChannelError = [this](GstWebRTCDataChannel*) { OnChannelGone(true); };
    h.onChannelText = [this](const std::string& text) {
        // The peer's data-channel texts come as often as it likes.
        if (cCardcast::GetInstance()->Status().SendCmdStatus(text))
            CONSOLE_LIMITED(" Sent back response");
        else
            CONSOLE_LIMITED(" Failed to send back response");
    };
    return h;
}

bool cPublishStream::CreateReceiverEntry()
{
    cCardcast* program = cCardcast::GetInstance();
    if (mEntry.pipeline != nullptr)
        return false; // a second "start"
    const std::string launch = WebRtcText(miNumber);
    GError* error = nullptr;
    mEntry.pipeline = gst_parse_launch(launch.c_str(), &error);
    if (mEntry.pipeline == nullptr || error != nullptr) {
        CONSOLE("\n[[%s]] :::: Error -> Could not create WebRTC pipeline: %s", msId.c_str(),
                error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    mEntry.webrtcbin = gst_bin_get_by_name(GST_BIN(mEntry.pipeline), "webrtcbin");
    CONSOLE("[[%s]] :::: Pipeline %d ->  %s", msId.c_str(), miNumber, launch.c_str());
    if (miNumber == 1)
        program->Video().WriteStreamWord();
    if (miNumber == kDataStream)
        PaceSilentTrack(mEntry.pipeline);
    if (mEntry.webrtcbin == nullptr) {
        CONSOLE("'receiver_entry->webrtcbin' should not be nullptr");
        return false;
    }
    g_object_set(mEntry.webrtcbin, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    mEntry.session = std::make_unique<cWebRtcSession>(mEntry.webrtcbin, nullptr, SessionHandlers());
    GstBus* bus = gst_element_get_bus(mEntry.pipeline);
    mEntry.busWatch = gst_bus_add_watch(bus, BusCall, this);
    gst_object_unref(bus);
    if (miNumber == kDataStream) {
        gst_element_set_state(mEntry.pipeline, GST_STATE_READY);
        mEntry.localChannel = mEntry.session->CreateDataChannel("channel");
        if (mEntry.localChannel == nullptr)
            CONSOLE("[[%s]] :::: Could not create data channel ", msId.c_str());
    }
    if (gst_element_set_state(mEntry.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    if (miNumber == kVideoStream)
        return StartVideoCapture();
    if (miNumber != kDataStream) {
        GstElement* src = gst_bin_get_by_name(GST_BIN(mEntry.pipeline), "src");
        program->Capture().SetSource(miNumber, src);
        if (src != nullptr)
            gst_object_unref(src);
    }
    return true;
}

bool cPublishStream::StartVideoCapture()
{
    cCardcast* program = cCardcast::GetInstance();
    cVideoState& video = program->Video();
    mpVideo = std::make_unique<cVideoCapture>();
    std::string error;
    const bool started = mpVideo->Start(
        program->platform, video.Width(), video.Height(), video.Bitrate(),
        [this](const std::string& failure) {
            CONSOLE("Error: %s", failure.c_str());
            CARD_LOG(Error, "Video capture failed for stream %s: %s. Terminating application.", msId.c_str(),
                     failure.c_str());
            End(true);
        },
        &error);
    if (!started) {
        CONSOLE("[[%s]] :::: Video capture not started: %s", msId.c_str(), error.c_str());
        return false;
    }
    GstElement* src = gst_bin_get_by_name(GST_BIN(mEntry.pipeline), "video_appsrc");
    mpVideo->SetSource(src);
    if (src != nullptr)
        gst_object_unref(src);
    mReconfigureTimer = g_timeout_add(1000, [](gpointer self) -> gboolean {
        auto* stream = static_cast<cPublishStream*>(self);
        if (stream->ReconfigureVideo())
            return G_SOURCE_CONTINUE;
        stream->mReconfigureTimer = 0;
        return G_SOURCE_REMOVE;
    }, this);
    return true;
}

// One request a second. A request the broadcast is not started for waits;
// one whose pipeline does not come back to PLAYING is tried again, and
// after cVideoState::kMaxAttempts the stream ends rather than stream
// nothing while the status says streaming.
bool cPublishStream::ReconfigureVideo()
{
    cVideoState& video = cCardcast::GetInstance()->Video();
    const char* id = msId.c_str();
    const cVideoState::Request request = video.NextRequest();
    if (request == cVideoState::Request::None || !video.PublishStarted())
        return true;
    if (video.InProgress()) {
        CONSOLE("[[%s]] :::: Reconfiguration already in progress, skipping.", id);
        return true;
    }
    video.SetInProgress(true);
    bool ok = false;
    const char* what = "";
    switch (request) {
    case cVideoState::Request::PipelineRestart:
        what = "Pipeline";
        CONSOLE("Reconfiguring Video Pipeline");
        ok = mpVideo->Restart();
        break;
    case cVideoState::Request::Resolution:
        what = "Resolution";
        CONSOLE("Reconfiguring Video Resolution");
        ok = mpVideo->SetResolution(video.Width(), video.Height());
        break;
    case cVideoState::Request::Bitrate:
        what = "Bitrate";
        CONSOLE("Reconfiguring Video Bitrate");
        ok = mpVideo->SetBitrate(video.Bitrate());
        break;
    case cVideoState::Request::None:
        break;
    }
    CONSOLE("[[%s]] :::: Video %s reconfiguration %s.", id, what, ok ? "succeeded" : "failed");
    video.SetInProgress(false);
    if (video.Served(request, ok))
        return true;
    CARD_LOG(Error, "Video %s reconfiguration kept failing for stream %s. Terminating application.", what, id);
    End(true);
    return false;
}

void cPublishStream::DestroyReceiverEntry()
{
    if (miNumber >= 1 && miNumber <= 4)
        cCardcast::GetInstance()->Capture().ClearSource(miNumber);
    if (mReconfigureTimer != 0)
        g_source_remove(mReconfigureTimer);
    mReconfigureTimer = 0;
    mpVideo.reset(); // its source is cleared before the pipeline stops
    mEntry.Release();
}

gboolean cPublishStream::BusCall(GstBus*, GstMessage* message, gpointer self)
{
    static_cast<cPublishStream*>(self)->OnBus(message);
    return TRUE;
}

void cPublishStream::OnBus(GstMessage* message)
{
    const char* id = msId.c_str();
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        CARD_LOG(Info, "GStreamer End of Stream (EOS) received for stream %s. Terminating application.", id);
        End(true);
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const std::string failure = error != nullptr ? error->message : "?";
        CONSOLE("Error: %s \n Debug Info: %s", failure.c_str(), debug != nullptr ? debug : "None");
        CARD_LOG(Error, "%s \t Debug Info: %s", failure.c_str(), debug != nullptr ? debug : "None");
        cCardcast::GetInstance()->SendErrorRecord(msId, failure, debug != nullptr ? debug : "none");
        CARD_LOG(Error, "GStreamer pipeline error for stream %s. Terminating application.", id);
        g_clear_error(&error);
        g_free(debug);
        End(true);
        break;
    }
    case GST_MESSAGE_WARNING: {
        GError* warning = nullptr;
        gst_message_parse_warning(message, &warning, nullptr);
        // Network input can make the pipeline warn at its own pace.
        CARD_LOG_LIMITED(Warning, "GStreamer warning for stream %s: %s", id,
                         warning != nullptr ? warning->message : "?");
        g_clear_error(&warning);
        break;
    }
    case GST_MESSAGE_LATENCY:
        if (mEntry.pipeline != nullptr)
            gst_bin_recalculate_latency(GST_BIN(mEntry.pipeline));
        break;
    default:
        break;
    }
}

void cPublishStream::TakeCandidate(unsigned label, const std::string& candidate)
{
    if (mEntry.session == nullptr)
        return; // no pipeline yet: nothing to add it to
    switch (mCandidates.Take(label, candidate)) {
    case cRemoteCandidates::Verdict::Kept:
        break;
    case cRemoteCandidates::Verdict::TooMany:
        CARD_LOG(Error, "More than %zu candidates from the server for stream %s. Terminating application.",
                 cRemoteCandidates::kMaxPerStream, msId.c_str());
        End(true);
        return;
    case cRemoteCandidates::Verdict::TooLong:
        CARD_LOG(Error, "Candidate of %zu characters from the server for stream %s. Terminating application.",
                 candidate.size(), msId.c_str());
        End(true);
        return;
    }
    if (!msHostAddress.empty())
        AddCandidates();
    else
        ResolveHost(); // once: a pending lookup is not started again
}

void cPublishStream::ResolveHost()
{
    mResolver.Resolve(cCardcast::GetInstance()->config.Host(), [this](const std::string& address) {
        if (address.empty()) {
            CONSOLE("\n[[%s]] :::: Error -> Failed to get IP of domain", msId.c_str());
            CARD_LOG(Error, "Host lookup failed for stream %s. Terminating application.", msId.c_str());
            End(true);
            return;
        }
        msHostAddress = address;
        AddCandidates();
    });
}

void cPublishStream::AddCandidates()
{
    const std::string& host = cCardcast::GetInstance()->config.Host();
    for (const auto& [label, candidate] : mCandidates.Drain()) {
        const std::string rewritten = signalling::ReplaceAll(candidate, host, msHostAddress);
        if (!rewritten.empty() && mEntry.session != nullptr)
            mEntry.session->AddCandidate(label, rewritten);
    }
}

void cPublishStream::StartMonitor()
{
    mMonitorStart = 0;
    mMonitorTimer = g_timeout_add(5000, [](gpointer self) -> gboolean {
        auto* stream = static_cast<cPublishStream*>(self);
        if (stream->MonitorTick())
            return G_SOURCE_CONTINUE;
        stream->mMonitorTimer = 0;
        return G_SOURCE_REMOVE;
    }, this);
}

bool cPublishStream::MonitorTick()
{
    cCardcast* program = cCardcast::GetInstance();
    const char* id = msId.c_str();
    cConnectionMonitor::Inputs in;
    in.interrupted = publishersignals::InterruptCount() != 0;
    in.dataChannelOpen = program->dataChannelOpen.load();
    in.hasConnection = mpWs != nullptr && mpWs->HasConnection();
    in.webSocketOpen = mpWs != nullptr && mpWs->IsOpen();
    const cConnectionMonitor::Result r = mMonitor.Tick(in, program->monitorShared);
    if (r.sendPing)
        mpWs->SendText(signalling::PingMessage());
    switch (r.verdict) {
    case cConnectionMonitor::Verdict::Continue:
        if (r.sendStatus)
            program->SendConnStatus();
        return true;
    case cConnectionMonitor::Verdict::Interrupted:
        CONSOLE("[[]] :::: %s exiting", "ConnectionStatusMonitorTimerLoop");
        CARD_LOG(Info, "ConnectionStatusMonitorTimerLoop exiting for stream %s: s_interrupted=%d, zctx_interrupted=%d",
                 id, publishersignals::InterruptCount(), 0);
        Interrupt();
        return false;
    case cConnectionMonitor::Verdict::DataChannelNeverOpened:
        CONSOLE("[[]] :::: Error -> Connection Error. %s exiting.", id);
        CARD_LOG(Error, "Data channel not opened after %d attempts for stream %s. Terminating application.", r.count,
                 id);
        break;
    case cConnectionMonitor::Verdict::NoConnection:
        CONSOLE("[[]] :::: Error -> Connection Error. %s exiting.", id);
        CARD_LOG(Error, "Connection or receiver_entry is NULL for stream %s. Terminating application.", id);
        break;
    case cConnectionMonitor::Verdict::WebSocketNotOpen:
        CONSOLE("[[]] :::: SOUP_WEBSOCKET_STATE_OPEN == FALSE");
        CARD_LOG(Error, "WebSocket connection not in OPEN state after %d attempts for stream %s. Terminating application.",
                 r.count, id);
        break;
    case cConnectionMonitor::Verdict::PongTimeout:
        CONSOLE("[[%s]] :::: Error -> Ping/Pong. %s exiting", id, id);
        CARD_LOG(Error, "Ping/Pong timeout exceeded (%d attempts) for stream %s. Terminating application.", r.count,
                 id);
        break;
    }
    End(true);
    return false;
}

void cPublishStream::OnChannelOpen()
{
    cCardcast* program = cCardcast::GetInstance();
    // A second channel (one the viewer opened) feeds nothing new.
    if (miNumber != kDataStream || mbEnding || program->dataChannelOpen.load())
        return;
    program->dataStream = this;
    CONSOLE("[[%s]] :::: Data channel opened", msId.c_str());
    CARD_LOG(Info, "Data channel opened");
    program->dataChannelOpen.store(true);
    program->Feed().Start(msId, program->options.zmqId, program->meterPeriodMs, program->loudnessPeriodMs);
}

void cPublishStream::OnChannelGone(bool error)
{
    cCardcast* program = cCardcast::GetInstance();
    if (mbEnding || mbFinished)
        return;
    program->dataChannelOpen.store(false);
    if (error) {
        CONSOLE("Data channel error");
        CARD_LOG(Error, "Data channel error for stream %s. Terminating application.", msId.c_str());
    } else {
        CONSOLE("[[%s]] :::: Data channel closed. Terminating", msId.c_str());
        CARD_LOG(Info, "Data channel closed for stream %s. Terminating application.", msId.c_str());
    }
    program->DestroyMqSockets();
    End(true);
}

bool cPublishStream::SendOnDataChannel(const std::string& text)
{
    if (mEntry.localChannel == nullptr || !cCardcast::GetInstance()->dataChannelOpen.load() || text.empty())
        return false;
    gst_webrtc_data_channel_send_string(mEntry.localChannel, text.c_str());
    return true;
}

void cPublishStream::OnClosed()
{
    if (mbFinished)
        return;
    CARD_LOG(Info, "WebSocket connection closed for stream %s. Cleaning up and terminating application.",
             msId.c_str());
    cCardcast::GetInstance()->dataChannelOpen.store(false);
    // The server closing a stream it was serving is a fault; a close that
    // follows our own ending is not.
    End(!mbEnding);
}

void cPublishStream::Interrupt()
{
    if (mEntry.localChannel != nullptr)
        gst_webrtc_data_channel_close(mEntry.localChannel);
    End(false);
}

void cPublishStream::End(bool fault)
{
    if (fault)
        cCardcast::GetInstance()->RecordFault();
    mbEnding = true;
    if (mbFinishQueued)
        return;
    mbFinishQueued = true;
    Later([this] { Finish(); });
}

void cPublishStream::Finish()
{
    if (mbFinished)
        return;
    mbFinished = true;
    mbEnding = true;
    cCardcast* program = cCardcast::GetInstance();
    if (mMonitorStart != 0)
        g_source_remove(mMonitorStart);
    if (mMonitorTimer != 0)
        g_source_remove(mMonitorTimer);
    mMonitorStart = mMonitorTimer = 0;
    mResolver.Cancel();
    mpRest.reset();
    if (program->dataStream == this) {
        program->Feed().Stop();
        program->dataStream = nullptr;
    }
    // The program is ending: the status must not say connected any more.
    program->dataChannelOpen.store(false);
    program->SendConnStatus();
    DestroyReceiverEntry();
    mpWs.reset(); // closes an open connection with 1000
    program->DestroyMqSockets();
    program->RemoveStream(this);
    g_main_loop_quit(mpLoop);
}

} // namespace cardcast
