#pragma once
// One Cardcast stream (0 video, 1..4 audio, 5 data): its WebSocket to the
// media server, its WebRTC pipeline with webrtcbin, its connection monitor,
// and for the data stream the data channel and the record feed.
//
// Run (the stream thread's body) runs the stream's main loop on the
// process's default context; every member function below runs on that
// context, one handler at a time with every other stream's. A stream ends by
// End(), which finishes it from an idle callback (never inside a WebSocket
// or GStreamer callback): the pipeline stops (its audio slot cleared first),
// the WebSocket closes with 1000, the ZeroMQ sockets are destroyed and the
// loop quits.

#include "ConnectionMonitor.h"
#include "ReceiverEntry.h"
#include "HostResolver.h"
#include "RemoteCandidates.h"
#include "Secret.h"
#include "ServerReaction.h"
#include "VideoCapture.h"
#include "WebRtcSession.h"
#include "WebSocketClient.h"

#include <gst/gst.h>

#include <memory>
#include <string>

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace cardcast {

class cBroadcastRest;

class cPublishStream
{
public:
    // The stream thread: runs stream `number` until it ends.
    static void Run(int number, const cSecret* streamToken);

    int Number() const { return miNumber; }
    const std::string& Id() const { return msId; }

    // Ends the stream; fault makes the program's exit status non-zero.
    void End(bool fault);
    // The data stream's records (false when its channel is not open).
    bool SendOnDataChannel(const std::string& text);

    // The program is ending: closes the data channel and ends the stream.
    void Interrupt();

private:
    cPublishStream(int number, const cSecret& token, GMainLoop* loop);
    ~cPublishStream();
    cPublishStream(const cPublishStream&) = delete;
    cPublishStream& operator=(const cPublishStream&) = delete;

    void Begin();
    void OnConnected(bool ok, const std::string& error);
    void OnMessage(const std::string& payload);
    void OnClosed();
    void Carry(const ServerDecision& decision, const std::string& text);
    void CarryError(const ServerDecision& decision, const std::string& text);
    void CarryNotification(const ServerDecision& decision, const std::string& text);

    bool CreateReceiverEntry();
    void DestroyReceiverEntry();
    cWebRtcSession::Handlers SessionHandlers();
    void OnBus(GstMessage* message);
    static gboolean BusCall(GstBus* bus, GstMessage* message, gpointer self);

    void TakeCandidate(unsigned label, const std::string& candidate);
    void ResolveHost();
    void AddCandidates();

    bool StartVideoCapture();
    bool ReconfigureVideo();
    void StartMonitor();
    bool MonitorTick();

    void OnChannelOpen();
    void OnChannelGone(bool error);
    void Finish();

    const int miNumber;
    const std::string msId;
    const cSecret& mToken;
    GMainLoop* mpLoop;

    std::unique_ptr<cWebSocketClient> mpWs;
    // The receiver entry.
    ReceiverEntry mEntry;

    std::unique_ptr<cVideoCapture> mpVideo; // stream 0
    guint mReconfigureTimer = 0;

    cConnectionMonitor mMonitor;
    guint mMonitorStart = 0;
    guint mMonitorTimer = 0;

    // Candidates wait for the host's address (looked up once, without
    // blocking).
    cRemoteCandidates mCandidates;
    std::string msHostAddress;
    cHostResolver mResolver;

    std::unique_ptr<cBroadcastRest> mpRest;
    // The log-rate kinds of this stream's notification lines, console and
    // file log (LogRate.h).
    char mNotificationKinds[2] = {};
    bool mbEnding = false;      // no server message is acted on any more
    bool mbFinishQueued = false;
    bool mbFinished = false;
};

} // namespace cardcast
