#pragma once
// Audiocast's publisher: one WebSocket to the media server, one WebRTC
// pipeline (the receiver entry) with its data channel, the data feed and
// the connection monitor, all on one GLib main loop in the main thread. The
// publish session itself is the shared one (cPublishSession); this class
// adds Audiocast's reading of the server's messages, its launch text, its
// feed and status, and its log lines.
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
#include "PublishSession.h"
#include "PublisherConfig.h"
#include "StatusPublisher.h"

#include <gst/gst.h>

#include <memory>
#include <string>

template <class T>
class cSingleton;

namespace audiocast {

class WebRTCPublisher : public cPublishSession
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
    void SendConnStatus() override;

    // Runs the stream until it ends (End, from the loop). Call on the main
    // thread. Faulted() then says whether the exit status is non-zero.
    void Start();

    // The status socket and every subscription.
    void DestroyMqSockets();

private:
    friend class cSingleton<WebRTCPublisher>;
    WebRTCPublisher();
    ~WebRTCPublisher() override;
    WebRTCPublisher(const WebRTCPublisher&) = delete;
    WebRTCPublisher& operator=(const WebRTCPublisher&) = delete;

    void Carry(const Decision& d);

    // cPublishSession
    void OnServerMessage(const std::string& payload) override;
    std::string LaunchText() override;
    void ConfigureWebrtcbin(GstElement* webrtcbin) override;
    bool ChannelOpen() const override { return mbChannelOpen; }
    MonitorShared& MonitorCounts() override { return mMonitorShared; }
    void OnChannelOpened() override;
    void OnChannelLost(bool error) override;
    void OnChannelText(const std::string& text) override;
    void OnWebSocketClosed(bool byServer) override;
    void OnFinishing() override;

    void SayUrlUnusable() override;
    void SayHandshakeFailed(const std::string& error) override;
    void SayTokenComputed() override;
    void SayOfferFailed() override;
    void SayLaunchFailed(const char* error) override;
    void SayNoWebrtcbin() override;
    void SayNoDataChannel() override;
    void SayPipelineError(const std::string& error, const char* debug) override;
    void SayEndOfStream() override;
    void SayCandidateRefused(cRemoteCandidates::Verdict verdict, size_t size) override;
    void SayLookupFailed() override;
    void SayRewriteTooLong(size_t size) override;
    void SayAnswerUnusable() override;
    void SayAnswerRepeated() override;
    void SayMessageTooLarge(uint64_t bound) override;
    void SayMonitorEnd(const cConnectionMonitor::Result& result) override;

    cStatusPublisher mStatus;
    std::string msEntryId; // the identifier "start" named
    bool mbChannelOpen = false;

    cAudiocastFeed mFeed;
    MonitorShared mMonitorShared;
    guint mWakeWatch = 0;
};

} // namespace audiocast
