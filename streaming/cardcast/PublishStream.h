#pragma once
// One Cardcast stream (0 video, 1..4 audio, 5 data): its WebSocket to the
// media server, its WebRTC pipeline with webrtcbin, its connection monitor,
// and for the data stream the data channel and the record feed. The
// publish session itself is the shared one (cPublishSession); this class
// adds Cardcast's reading of the server's messages (with the REST removal
// of a broadcast), its launch texts, the capture and video of its stream,
// and its console and file-log lines.
//
// Run (the stream thread's body) runs the stream's main loop on the
// process's default context; every member function below runs on that
// context, one handler at a time with every other stream's. A stream ends by
// End(), which finishes it from an idle callback (never inside a WebSocket
// or GStreamer callback): the pipeline stops (its audio slot cleared first),
// the WebSocket closes with 1000, the ZeroMQ sockets are destroyed and the
// loop quits.

#include "PublishSession.h"
#include "Secret.h"
#include "ServerReaction.h"
#include "VideoCapture.h"

#include <gst/gst.h>

#include <memory>
#include <string>

namespace cardcast {

class cBroadcastRest;

class cPublishStream : public cPublishSession
{
public:
    // The stream thread: runs stream `number` until it ends.
    static void Run(int number, const cSecret* streamToken);

    int Number() const { return miNumber; }
    const std::string& Id() const { return msId; }

    // The program is ending: closes the data channel and ends the stream.
    void Interrupt();

private:
    cPublishStream(int number, const cSecret& token, GMainLoop* loop);
    ~cPublishStream() override;
    cPublishStream(const cPublishStream&) = delete;
    cPublishStream& operator=(const cPublishStream&) = delete;

    void Begin();
    void Carry(const ServerDecision& decision, const std::string& text);
    void CarryError(const ServerDecision& decision, const std::string& text);
    void CarryNotification(const ServerDecision& decision, const std::string& text);

    bool StartVideoCapture();
    bool ReconfigureVideo();
    void SayReconfigurationStepFailed(const char* what, cVideoCapture::Outcome outcome);

    // cPublishSession
    void OnServerMessage(const std::string& payload) override;
    std::string LaunchText() override;
    void ConfigureWebrtcbin(GstElement* webrtcbin) override;
    void OnPipelineLaunched(const std::string& text) override;
    bool OnPipelinePlaying() override;
    void BeforeEntryRelease() override;
    bool ChannelOpen() const override;
    MonitorShared& MonitorCounts() override;
    void SendConnStatus() override;
    void OnChannelOpened() override;
    void OnChannelLost(bool error) override;
    void OnChannelText(const std::string& text) override;
    void OnWebSocketClosed(bool byServer) override;
    void OnMonitorInterrupted() override;
    void OnFault() override;
    void OnFinishing() override;
    void OnFinished() override;

    void SayUrlUnusable() override;
    void SayHandshakeFailed(const std::string& error) override;
    void SayTokenComputed() override;
    void SayOfferFailed() override;
    void SayLaunchFailed(const char* error) override;
    void SayNoWebrtcbin() override;
    void SayNoDataChannel() override;
    void SayPipelineError(const std::string& error, const char* debug) override;
    void SayEndOfStream() override;
    void SayPipelineWarning(const char* warning) override;
    void SayCandidateRefused(cRemoteCandidates::Verdict verdict, size_t size) override;
    void SayLookupFailed() override;
    void SayRewriteTooLong(size_t size) override;
    void SayAnswerUnusable() override;
    void SayAnswerRepeated() override;
    void SayMessageTooLarge(uint64_t bound) override;
    void SayMonitorEnd(const cConnectionMonitor::Result& result) override;

    const int miNumber;
    const std::string msId;
    const cSecret& mToken;

    std::unique_ptr<cVideoCapture> mpVideo; // stream 0
    guint mReconfigureTimer = 0;

    std::unique_ptr<cBroadcastRest> mpRest;
    // The log-rate kinds of this stream's notification lines, console and
    // file log (LogRate.h).
    char mNotificationKinds[2] = {};
};

} // namespace cardcast
