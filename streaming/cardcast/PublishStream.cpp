/*
 * Carries one publishing stream from the start of its main loop to its teardown. Run creates the
 * object and blocks in the loop, Begin binds and connects the session from a queued callback, and
 * from then on the base session calls the overrides here. Server text goes through OnServerMessage
 * to Carry, which turns a decision into a session step, a REST removal or the end of the stream.
 * The data-channel flags, video state and capture sources belong to the cCardcast singleton, so
 * one stream's handler can change what another sees. End takes true for a fault and false for an
 * ordinary end.
 */
#include "PublishStream.h"

#include "BroadcastRest.h"
#include "Cardcast.h"
#include "Console.h"
#include "LaunchTexts.h"
#include "LogText.h"
#include "PublisherConfig.h"
#include "PublisherSignals.h"
#include "SignalMessages.h"

#include <gst/app/gstappsrc.h>
#include <gst/webrtc/webrtc.h>

#include <cinttypes>

namespace cardcast {

namespace {

// Both go to ScheduleMonitor once the receiver entry exists: a delay of one second, then a period
// of five.
constexpr guint kMonitorDelayMs = 1000;
constexpr guint kMonitorPeriodMs = 5000;

// What Cardcast does its own way in the shared session steps.
cPublishSession::Policy StreamPolicy(int number)
{
    // The values match the Policy members by position, so their order must follow its declaration.
    // Two of them depend on the number: stream 0 gets video true and channel None, streams 1 to 4
    // get false and None, and stream 5 gets false and Optional.
    return {
        "webrtcbin",            // webrtcbinName
        number == kVideoStream, // video
        false,                  // textFramesOnly: every frame is read as text
        false,                  // candidateIdAsText
        number == kDataStream ? cPublishSession::DataChannel::Optional : cPublishSession::DataChannel::None,
        false,                  // ownChannelOnly: any channel's close ends the stream
        true,                   // lookupFailureEnds
        false,                  // rewriteAnyCase
        true,                   // dropEmptyCandidates
    };
}

const char* Definition(const signalling::ServerMessage& m)
{
    // The returned pointer belongs to the message when a definition is present, so it must not be
    // kept longer than the message.
    return m.definition ? m.definition->c_str() : "None";
}

} // namespace

// Blocks the calling thread for the stream's whole life. The stream keeps a reference to the
// token, not a copy, so *streamToken must outlive this call; a null pointer returns before a loop
// or a stream exists.
void cPublishStream::Run(int number, const cSecret* streamToken)
{
    if (streamToken == nullptr) {
        printf("userData is null\n");
        return;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auto* stream = new cPublishStream(number, *streamToken, loop);
    CONSOLE("[[%s]] :::: %s publish BEGIN APP", stream->msId.c_str(), stream->msId.c_str());
    // Queues Begin instead of calling it, so that it runs as a handler on the default context, in
    // turn with the other streams' handlers and possibly on another stream's thread.
    // G_SOURCE_REMOVE makes it run once.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            static_cast<cPublishStream*>(self)->Begin();
            return G_SOURCE_REMOVE;
        },
        stream, nullptr);
    g_main_loop_run(loop);
    // Finish ran on the context before the loop quit; nothing of the stream
    // is reachable from a callback any more. Its pipeline stops here, on
    // this thread, while the other streams' threads stop theirs.
    stream->StopLeftPipeline();
    // The id is copied because the delete below destroys msId while the two closing log lines
    // still need it.
    const std::string id = stream->msId;
    delete stream;
    g_main_loop_unref(loop);
    CARD_LOG(Info, "Main loop exited for stream %s. Terminating publish thread.", id.c_str());
    // The end of one stream raises the program-wide interrupt, whatever the reason it ended.
    publishersignals::Interrupt();
    CONSOLE("[[%s]] :::: =========================END===================", id.c_str());
}

// An empty id is not refused here but in Begin, where the stream is already registered and can
// finish the usual way through End. The members are initialised in their declared order: number,
// id, token.
cPublishStream::cPublishStream(int number, const cSecret& token, GMainLoop* loop)
    : cPublishSession(StreamPolicy(number)), miNumber(number),
      msId(GenerateStreamId(cCardcast::GetInstance()->config.CustomerId(), cCardcast::GetInstance()->config.Unit(),
                            number)),
      mToken(token)
{
    SetLoop(loop);
    LeavePipelineStop(); // Run stops it, beside the other streams' stops
}

cPublishStream::~cPublishStream() = default;

void cPublishStream::Begin()
{
    cCardcast* program = cCardcast::GetInstance();
    // Registration comes before both early ends below, so the RemoveStream in OnFinished has a
    // matching AddStream on each path through Begin.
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
    // Bind hands over the configuration, id and token, so it has to come before Connect, which
    // opens the session with them.
    Bind(program->config, msId, mToken);
    Connect();
}

void cPublishStream::SayUrlUnusable()
{
    CONSOLE("\n[[%s]] :::: Error: %s", msId.c_str(), "WebSocket URL or CA file not usable");
}

void cPublishStream::SayHandshakeFailed(const std::string& error)
{
    CONSOLE("\n[[%s]] :::: Error: %s", msId.c_str(), error.c_str());
    CARD_LOG(Error, "WebSocket handshake failed for stream %s: %s. Terminating application.", msId.c_str(),
             error.c_str());
}

void cPublishStream::SayTokenComputed()
{
    // Says only that the hash exists; neither the hash nor the token is written to the console.
    CONSOLE("[[%s]] :::: SHA256 Hash: computed", msId.c_str());
}

// Classifying and acting are separate: the decision comes back as a value and Carry acts on it.
// The payload travels along because error records and log lines quote the server's text.
void cPublishStream::OnServerMessage(const std::string& payload)
{
    const ServerDecision decision = DecideOnServerMessage(payload, miNumber == kVideoStream);
    Carry(decision, payload);
}

// The way a case leaves the switch decides the stream's fate. A break falls through to End at the
// bottom, with IsFault choosing between fault and ordinary end; a return skips it, either because
// the stream goes on (Pong) or because the called method ends it itself (CarryError). A new
// reaction has to pick one of the two.
void cPublishStream::Carry(const ServerDecision& d, const std::string& text)
{
    const char* id = msId.c_str();
    // Sent before the switch, so the record goes out before a case can end the stream. It carries
    // the raw text, while the log lines use the form from LogShownText.
    if (SendsErrorRecord(d.reaction))
        cCardcast::GetInstance()->SendErrorRecord(msId, text, Definition(d.message));
    // The server's text as the console and the file log show it.
    const std::string shown = LogShownText(text);
    switch (d.reaction) {
    case Reaction::Ignore:
        // The stream goes on after this case and the server can repeat it, hence the limited form
        // of the console line.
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
    // The pipeline test stands first and short-circuits, so a repeated start never reaches
    // CreateReceiverEntry and cannot replace the entry in use; it ends the stream instead.
    case Reaction::Start:
        // A second "start" fails as a failed pipeline does.
        if (Entry().pipeline != nullptr || !CreateReceiverEntry()) {
            CONSOLE("[[%s]] :::: Error -> create_receiver_entry failed", id);
            CARD_LOG(Error, "Failed to create receiver entry for stream %s. Terminating application.", id);
            break;
        }
        // Reached only after CreateReceiverEntry succeeded, so there is an entry for the monitor
        // to look at and a repeated start does not schedule a second one.
        ScheduleMonitor(kMonitorDelayMs, kMonitorPeriodMs);
        return;
    case Reaction::SetAnswer:
        // Dereferenced without a test: SetAnswer may only be decided for a message that has its
        // sdp. One without it has to arrive as EndBadAnswer.
        SetAnswer(*d.message.sdp);
        return;
    case Reaction::EndBadAnswer:
        CONSOLE("\n[[%s]] :::: Error -> Received SDP message without SDP string", id);
        CARD_LOG(Error, "Answer without SDP for stream %s. Terminating application.", id);
        break;
    case Reaction::AddCandidate:
        // Both fields are dereferenced untested, so this reaction requires label and candidate to
        // be present; a message lacking either belongs to EndBadCandidate.
        TakeCandidate(*d.message.label, *d.message.candidate);
        return;
    case Reaction::EndBadCandidate:
        // One reaction covers two gaps. A label that is present means the candidate is what is
        // missing; when both are absent, the missing index is the one reported.
        if (d.message.label)
            CONSOLE("\n[[%s]] :::: Error -> Received ICE message without ICE candidate string", id);
        else
            CONSOLE("\n[[%s]] :::: Error -> Received ICE message without mline index", id);
        CARD_LOG(Error, "Incomplete candidate for stream %s. Terminating application.", id);
        break;
    case Reaction::Pong:
        PongSeen();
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
        // Returns for all four reactions, because CarryNotification calls End itself where the
        // stream is to end and leaves it running after PublishStarted and Notification.
        CarryNotification(d, text);
        return;
    case Reaction::EndUnknownCommand:
        CONSOLE("\n[[%s]] :::: Unknown message \"%s\" ", id, shown.c_str());
        CARD_LOG(Error, "Unknown message for stream %s. Terminating application.", id);
        break;
    }
    End(IsFault(d.reaction));
}

// Error ends the stream at once. ErrorDelete first asks the REST side to remove the broadcast and
// leaves End to the reply's callback, so the loop has to keep running in between.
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
    StopActing(); // no further server message is acted on
    const cPublisherConfig& config = program->config;
    // Held in a member so that the request outlives this function. Its callback captures this,
    // which is why OnFinishing drops the object before Run deletes the stream.
    mpRest = std::make_unique<cBroadcastRest>(config.Host(), config.Port(), config.CaFile());
    mpRest->DeleteOnce(msId, [this](unsigned status, const std::string& reason) {
        const char* stream = msId.c_str();
        if (status == 200) {
            CONSOLE("[[%s]] :::: stream delete request successful", stream);
            CARD_LOG(Info, "Stream delete request successful for stream %s. Terminating application.", stream);
        } else {
            CONSOLE("[[%s]] :::: Stream delete request failed: %u %s", stream, status, LogShownText(reason).c_str());
            CARD_LOG(Error, "Stream delete request failed for stream %s: %u %s. Terminating application.", stream,
                     status, LogShownText(reason).c_str());
        }
        // Runs for status 200 and for any other status: the removal's result changes the log lines
        // but not the verdict, since the server's error is already a fault.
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
        // The shared flags are cleared before the interrupt is raised, so whoever reacts to it
        // already finds the channel closed and the broadcast not started. The end is an ordinary
        // one, not a fault.
        program->dataChannelOpen.store(false);
        program->Video().SetPublishStarted(false);
        publishersignals::Interrupt();
        End(false);
        return;
    case Reaction::SessionRestored: {
        CARD_LOG(Warning, "%s", shown.c_str());
        CARD_LOG(Info, "Session restored notification received for stream %s. Terminating application after cleanup.",
                 id);
        // The reconfigure timer goes on ticking while the removal is under way; with the started
        // flag cleared, ReconfigureVideo leaves the pipeline alone until the stream ends.
        program->Video().SetPublishStarted(false);
        program->dataChannelOpen.store(false);
        StopActing();
        const cPublisherConfig& config = program->config;
        mpRest = std::make_unique<cBroadcastRest>(config.Host(), config.Port(), config.CaFile());
        // The result is ignored: whether or not the broadcast is gone, the stream ends without a
        // fault, and not before this callback.
        mpRest->DeleteUntilGone(msId, [this](bool) { End(false); });
        return;
    }
    case Reaction::PublishStarted:
        // Opens the gate in ReconfigureVideo: a request made before this point has been waiting
        // and is taken up at the next timer tick.
        program->Video().SetPublishStarted(true);
        return;
    default:
        return;
    }
}

void cPublishStream::SayOfferFailed()
{
    CONSOLE("[[%s]] :::: Failed to get session description", msId.c_str());
}

// The result of SendCmdStatus only picks the console line; a text that could not be answered does
// not end the stream.
void cPublishStream::OnChannelText(const std::string& text)
{
    // The peer's data-channel texts come as often as it likes.
    if (cCardcast::GetInstance()->Status().SendCmdStatus(text))
        CONSOLE_LIMITED(" Sent back response");
    else
        CONSOLE_LIMITED(" Failed to send back response");
}

std::string cPublishStream::LaunchText()
{
    return WebRtcText(miNumber);
}

void cPublishStream::SayLaunchFailed(const char* error)
{
    CONSOLE("\n[[%s]] :::: Error -> Could not create WebRTC pipeline: %s", msId.c_str(), error);
}

void cPublishStream::OnPipelineLaunched(const std::string& launch)
{
    CONSOLE("[[%s]] :::: Pipeline %d ->  %s", msId.c_str(), miNumber, launch.c_str());
    // One stream out of the six does this, so a run of all of them writes the word once from here.
    if (miNumber == 1)
        cCardcast::GetInstance()->Video().WriteStreamWord();
    if (miNumber == kDataStream)
        PaceSilentTrack(Entry().pipeline);
}

void cPublishStream::SayNoWebrtcbin()
{
    CONSOLE("'receiver_entry->webrtcbin' should not be nullptr");
}

void cPublishStream::ConfigureWebrtcbin(GstElement* webrtcbin)
{
    // Max-bundle puts all media and the data channel on one transport, so a single set of ICE
    // candidates serves the whole connection.
    g_object_set(webrtcbin, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
}

void cPublishStream::SayNoDataChannel()
{
    CONSOLE("[[%s]] :::: Could not create data channel ", msId.c_str());
}

// Connects the playing pipeline to what feeds it: stream 0 starts the video capture, streams 1 to
// 4 hand their source element to the audio capture, and stream 5 needs nothing here. Only the
// video start can return false.
bool cPublishStream::OnPipelinePlaying()
{
    if (miNumber == kVideoStream)
        return StartVideoCapture();
    if (miNumber != kDataStream) {
        // The element name has to match the one in the launch text. The lookup returns a new
        // reference, which is released after the hand-over; a null result is handed on too.
        GstElement* src = gst_bin_get_by_name(GST_BIN(Entry().pipeline), "src");
        cCardcast::GetInstance()->Capture().SetSource(miNumber, src);
        if (src != nullptr)
            gst_object_unref(src);
    }
    return true;
}

// The order is capture, source, timer. A capture that does not start returns before the timer
// exists, so ReconfigureVideo never runs without a started mpVideo.
bool cPublishStream::StartVideoCapture()
{
    cCardcast* program = cCardcast::GetInstance();
    cVideoState& video = program->Video();
    mpVideo = std::make_unique<cVideoCapture>();
    std::string error;
    // Failures come back in two ways: one at the start through the return value and error, one
    // reported to the callback by ending the stream as a fault.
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
    // This name too must agree with the launch text. The reference from the lookup is released
    // once SetSource has the element.
    GstElement* src = gst_bin_get_by_name(GST_BIN(Entry().pipeline), "video_appsrc");
    mpVideo->SetSource(src);
    if (src != nullptr)
        gst_object_unref(src);
    // When ReconfigureVideo returns false, the id is zeroed before the source is removed;
    // otherwise BeforeEntryRelease would call g_source_remove with the id of a source that is
    // already gone.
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
    // Returns true to keep the timer. Served is not called on this path, so ticks spent waiting
    // for the broadcast do not count as failed attempts.
    if (request == cVideoState::Request::None || !video.PublishStarted())
        return true;
    if (video.InProgress()) {
        CONSOLE("[[%s]] :::: Reconfiguration already in progress, skipping.", id);
        return true;
    }
    video.SetInProgress(true);
    // Starts as a failure, so a request that runs no step cannot be taken for done. None has
    // already returned above; its case is there to complete the switch.
    cVideoCapture::Outcome outcome = cVideoCapture::Outcome::NotPlaying;
    const char* what = "";
    switch (request) {
    case cVideoState::Request::PipelineRestart:
        what = "Pipeline";
        CONSOLE("Reconfiguring Video Pipeline");
        outcome = mpVideo->Restart();
        break;
    case cVideoState::Request::Resolution:
        what = "Resolution";
        CONSOLE("Reconfiguring Video Resolution");
        // Width and height are read now, not when the request was made, so a change during the
        // wait is already in them.
        outcome = mpVideo->SetResolution(video.Width(), video.Height());
        break;
    case cVideoState::Request::Bitrate:
        what = "Bitrate";
        CONSOLE("Reconfiguring Video Bitrate");
        outcome = mpVideo->SetBitrate(video.Bitrate());
        break;
    case cVideoState::Request::None:
        break;
    }
    SayReconfigurationStepFailed(what, outcome);
    // Done alone counts as success. NotPlaying, NullFailed and PlayingFailed all go to Served as a
    // failed attempt.
    const bool ok = outcome == cVideoCapture::Outcome::Done;
    CONSOLE("[[%s]] :::: Video %s reconfiguration %s.", id, what, ok ? "succeeded" : "failed");
    // Must be cleared before either return below; left set, each later tick would stop at the
    // in-progress test and no request would be served again.
    video.SetInProgress(false);
    // True means carry on, after a success or with attempts left. False means the attempts are
    // used up: the stream ends as a fault and the false return stops the timer.
    if (video.Served(request, ok))
        return true;
    CARD_LOG(Error, "Video %s reconfiguration kept failing for stream %s. Terminating application.", what, id);
    End(true);
    return false;
}

// The step a reconfiguration failed at, on the console and in the file log
// at once (not only when the request has kept failing).
void cPublishStream::SayReconfigurationStepFailed(const char* what, cVideoCapture::Outcome outcome)
{
    const char* state = outcome == cVideoCapture::Outcome::NullFailed      ? "null"
                        : outcome == cVideoCapture::Outcome::PlayingFailed ? "playing"
                                                                           : nullptr;
    // Done and NotPlaying have no failed state to name, so they add nothing to the caller's
    // succeeded or failed line.
    if (state == nullptr)
        return;
    CONSOLE("Reconfiguring Video %s failed to set pipeline to %s state", what, state);
    CARD_LOG(Error, "Reconfiguring Video %s failed to set pipeline to %s state", what, state);
}

// Cuts the feeds off before the pipeline is released. It also has to work for a stream that never
// got as far as playing, so a zero timer id and an empty mpVideo are both accepted.
void cPublishStream::BeforeEntryRelease()
{
    // Streams 1 to 4 are the ones that OnPipelinePlaying gives a capture source; 0 and 5 have no
    // slot to clear.
    if (miNumber >= 1 && miNumber <= 4)
        cCardcast::GetInstance()->Capture().ClearSource(miNumber);
    // The timer goes before mpVideo is reset, because ReconfigureVideo uses mpVideo without
    // testing it.
    if (mReconfigureTimer != 0)
        g_source_remove(mReconfigureTimer);
    mReconfigureTimer = 0;
    mpVideo.reset(); // its source is cleared before the pipeline stops
}

void cPublishStream::SayEndOfStream()
{
    CARD_LOG(Info, "GStreamer End of Stream (EOS) received for stream %s. Terminating application.", msId.c_str());
}

// The debug text may be null, and a null pointer must not reach a %s, so each use substitutes a
// word. The failure also goes out as an error record, with the debug text in the definition's
// place.
void cPublishStream::SayPipelineError(const std::string& failure, const char* debug)
{
    CONSOLE("Error: %s \n Debug Info: %s", failure.c_str(), debug != nullptr ? debug : "None");
    CARD_LOG(Error, "%s \t Debug Info: %s", failure.c_str(), debug != nullptr ? debug : "None");
    cCardcast::GetInstance()->SendErrorRecord(msId, failure, debug != nullptr ? debug : "none");
    CARD_LOG(Error, "GStreamer pipeline error for stream %s. Terminating application.", msId.c_str());
}

void cPublishStream::SayPipelineWarning(const char* warning)
{
    // Network input can make the pipeline warn at its own pace.
    CARD_LOG_LIMITED(Warning, "GStreamer warning for stream %s: %s", msId.c_str(), warning);
}

void cPublishStream::SayCandidateRefused(cRemoteCandidates::Verdict verdict, size_t size)
{
    // Any verdict other than TooMany is worded as an oversized candidate; size is used only there.
    if (verdict == cRemoteCandidates::Verdict::TooMany)
        CARD_LOG(Error, "More than %zu candidates from the server for stream %s. Terminating application.",
                 cRemoteCandidates::kMaxPerStream, msId.c_str());
    else
        CARD_LOG(Error, "Candidate of %zu characters from the server for stream %s. Terminating application.",
                 size, msId.c_str());
}

void cPublishStream::SayLookupFailed()
{
    CONSOLE("\n[[%s]] :::: Error -> Failed to get IP of domain", msId.c_str());
    CARD_LOG(Error, "Host lookup failed for stream %s. Terminating application.", msId.c_str());
}

// Cardcast keeps a rewrite whatever its length.
void cPublishStream::SayRewriteTooLong(size_t) {}

void cPublishStream::SayAnswerUnusable()
{
    CONSOLE("\n[[%s]] :::: Error -> Could not parse SDP string", msId.c_str());
    CARD_LOG(Error, "Answer not usable for stream %s. Terminating application.", msId.c_str());
}

void cPublishStream::SayAnswerRepeated()
{
    CONSOLE("\n[[%s]] :::: Error -> Received a second SDP answer", msId.c_str());
    CARD_LOG(Error, "Second answer for stream %s. Terminating application.", msId.c_str());
}

void cPublishStream::SayMessageTooLarge(uint64_t bound)
{
    CONSOLE("\n[[%s]] :::: Error -> Message of more than %" PRIu64 " bytes from the server", msId.c_str(), bound);
    CARD_LOG(Error, "Message of more than %" PRIu64 " bytes from the server for stream %s. Terminating application.",
             bound, msId.c_str());
}

// The flag belongs to the program, not to this stream: the data stream sets it, and the video and
// audio streams get the same answer.
bool cPublishStream::ChannelOpen() const
{
    return cCardcast::GetInstance()->dataChannelOpen.load();
}

MonitorShared& cPublishStream::MonitorCounts()
{
    // All streams get a reference to the same counters, so a count changed through one stream is
    // seen by the others.
    return cCardcast::GetInstance()->monitorShared;
}

void cPublishStream::SendConnStatus()
{
    cCardcast::GetInstance()->SendConnStatus();
}

void cPublishStream::OnMonitorInterrupted()
{
    CONSOLE("[[]] :::: %s exiting", "ConnectionStatusMonitorTimerLoop");
    CARD_LOG(Info, "ConnectionStatusMonitorTimerLoop exiting for stream %s: s_interrupted=%d, zctx_interrupted=%d",
             msId.c_str(), publishersignals::InterruptCount(), 0);
    Interrupt();
}

// Puts the verdict into words and nothing more; it does not call End. Verdicts not listed print
// nothing.
void cPublishStream::SayMonitorEnd(const cConnectionMonitor::Result& r)
{
    const char* id = msId.c_str();
    switch (r.verdict) {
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
    default:
        break;
    }
}

void cPublishStream::OnChannelOpened()
{
    cCardcast* program = cCardcast::GetInstance();
    // A second channel (one the viewer opened) feeds nothing new.
    if (miNumber != kDataStream || program->dataChannelOpen.load())
        return;
    // Records which stream owns the feed; OnFinishing compares against it, so that only this
    // stream stops the feed.
    program->dataStream = this;
    CONSOLE("[[%s]] :::: Data channel opened", msId.c_str());
    CARD_LOG(Info, "Data channel opened");
    // The two flags differ: dataChannelOpen follows the present state and is cleared on loss,
    // while dataChannelOpened is set here and not cleared by this class.
    program->dataChannelOpen.store(true);
    program->dataChannelOpened.store(true);
    program->Feed().Start(msId, program->options.zmqId, program->meterPeriodMs, program->loudnessPeriodMs);
}

// An error and a plain close differ only in their log lines. The open flag is cleared before the
// sockets are destroyed.
void cPublishStream::OnChannelLost(bool error)
{
    cCardcast* program = cCardcast::GetInstance();
    program->dataChannelOpen.store(false);
    if (error) {
        CONSOLE("Data channel error");
        CARD_LOG(Error, "Data channel error for stream %s. Terminating application.", msId.c_str());
    } else {
        CONSOLE("[[%s]] :::: Data channel closed. Terminating", msId.c_str());
        CARD_LOG(Info, "Data channel closed for stream %s. Terminating application.", msId.c_str());
    }
    program->DestroyMqSockets();
}

void cPublishStream::OnWebSocketClosed(bool)
{
    CARD_LOG(Info, "WebSocket connection closed for stream %s. Cleaning up and terminating application.",
             msId.c_str());
    // This clears the program-wide flag even when the closed WebSocket belongs to a video or audio
    // stream.
    cCardcast::GetInstance()->dataChannelOpen.store(false);
}

void cPublishStream::Interrupt()
{
    // The channel pointer is null in a stream without a data channel of its own, hence the test
    // before closing.
    if (Entry().localChannel != nullptr)
        gst_webrtc_data_channel_close(Entry().localChannel);
    End(false);
}

void cPublishStream::OnFault()
{
    cCardcast::GetInstance()->RecordFault();
}

void cPublishStream::OnFinishing()
{
    cCardcast* program = cCardcast::GetInstance();
    // Dropped first, since a pending REST callback holds this and would call End on a stream that
    // is already finishing.
    mpRest.reset();
    if (program->dataStream == this) {
        program->Feed().Stop();
        program->dataStream = nullptr;
    }
    // The program is ending: the status must not say connected any more.
    program->dataChannelOpen.store(false);
    program->SendConnStatus();
}

void cPublishStream::OnFinished()
{
    cCardcast* program = cCardcast::GetInstance();
    // Runs once for each finishing stream and possibly earlier from OnChannelLost, so
    // DestroyMqSockets has to bear repeated calls.
    program->DestroyMqSockets();
    // Undoes the AddStream in Begin while the object still exists; Run deletes it after the loop
    // has quit.
    program->RemoveStream(this);
}

} // namespace cardcast
