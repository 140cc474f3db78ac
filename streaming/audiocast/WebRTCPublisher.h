#pragma once
// Audiocast's publisher: one WebSocket to the media server, one WebRTC
// pipeline (the receiver entry) with its data channel, the data feed and
// the connection monitor, all on one GLib main loop in the main thread.
//
// The stream ends - and Start returns - when the server stops it, its data
// channel closes or fails, its pipeline errors, the monitor gives up, the
// server sends what the protocol does not allow, or the program is
// interrupted. Faulted() then says whether the exit status is non-zero: the
// platform restarts the program either way, and a fault is never reported
// as a clean end.

#include "AudiocastFeed.h"
#include "AudiocastOptions.h"
#include "AudiocastReaction.h"
#include "ConnectionMonitor.h"
#include "ReceiverEntry.h"
#include "HostResolver.h"
#include "PublisherConfig.h"
#include "RemoteCandidates.h"
#include "StatusPublisher.h"
#include "WebRtcSession.h"
#include "WebSocketClient.h"

#include <gst/gst.h>

#include <memory>
#include <string>

template <class T>
class cSingleton;

namespace audiocast {

class WebRTCPublisher
{
public:
    static WebRTCPublisher* GetInstance();
    static void DeleteInstance();

    // Set by main before Start.
    AudiocastOptions options;
    cPublisherConfig config;
    RecordPeriods periods;
    std::string streamId; // "C<customer>_<unit>_<n>_astream", once the configuration is loaded

    cStatusPublisher& Status() { return mStatus; }
    // StreamConnStatus in the main board's form. Any thread.
    void SendConnStatus();

    // Runs the stream until it ends. Call on the main thread.
    void Start();
    bool Faulted() const { return mbFault; }
    // Ends the stream from the loop (an interrupt).
    void End(bool fault);

    // The status socket and every subscription.
    void DestroyMqSockets();

private:
    friend class cSingleton<WebRTCPublisher>;
    WebRTCPublisher();
    ~WebRTCPublisher();
    WebRTCPublisher(const WebRTCPublisher&) = delete;
    WebRTCPublisher& operator=(const WebRTCPublisher&) = delete;

    void OnConnected(bool ok, const std::string& error);
    void OnMessage(const std::string& payload);
    void Carry(const Decision& d);
    bool CreateReceiverEntry(const std::string& id);
    void ResetReceiverEntry();
    cWebRtcSession::Handlers SessionHandlers();
    static gboolean BusCall(GstBus*, GstMessage* message, gpointer self);
    void TakeCandidate(unsigned label, const std::string& candidate);
    void AddCandidates();
    bool MonitorTick();
    void OnChannelGone(bool error);
    bool SendRecord(const std::string& record);
    void Finish();

    cStatusPublisher mStatus;
    GMainLoop* mpLoop = nullptr;
    std::unique_ptr<cWebSocketClient> mpWs;
    // The receiver entry.
    ReceiverEntry mEntry;
    std::string msEntryId; // the identifier "start" named
    bool mbChannelOpen = false;

    cAudiocastFeed mFeed;
    cConnectionMonitor mMonitor;
    MonitorShared mMonitorShared;
    guint mMonitorTimer = 0;
    guint mWakeWatch = 0;

    // Candidates wait for the host's address when the host is a name.
    cHostResolver mResolver;
    std::string msHostAddress;
    cRemoteCandidates mCandidates;

    bool mbFault = false;
    bool mbEnding = false;
    bool mbFinished = false;
};

} // namespace audiocast
