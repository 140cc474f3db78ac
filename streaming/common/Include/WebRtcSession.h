#pragma once
// The publishing side of one webrtcbin: it makes the offer when webrtcbin
// asks for negotiation, sets it as the local description, takes the
// server's answer and candidates, and watches data channels. webrtcbin
// calls back on its own threads; every handler here runs on the GLib
// context given at construction instead, one at a time with the rest of the
// program's handlers. Handlers are not called after the session is
// destroyed (destroy it on that context).

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GstElement GstElement;
typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

class cWebRtcSession
{
public:
    struct Handlers
    {
        // The local offer is set; its SDP text goes to the server.
        std::function<void(const std::string& sdp)> onOffer;
        // webrtcbin made no offer.
        std::function<void()> onOfferFailed;
        // A local ICE candidate for media line mline.
        std::function<void(unsigned mline, const std::string& candidate)> onCandidate;
        // A data channel the peer announced ("on-data-channel").
        std::function<void(GstWebRTCDataChannel* channel)> onRemoteDataChannel;
        // Watched data channels (WatchDataChannel).
        std::function<void(GstWebRTCDataChannel* channel)> onChannelOpen;
        std::function<void(GstWebRTCDataChannel* channel)> onChannelClose;
        std::function<void(GstWebRTCDataChannel* channel)> onChannelError;
        std::function<void(const std::string& text)> onChannelText;
        // webrtcbin refused the answer SetRemoteAnswer handed it.
        std::function<void()> onAnswerRefused;
    };

    // Connects to webrtcbin's signals (negotiation, candidates, data
    // channels announced by the peer). The element must outlive the session.
    cWebRtcSession(GstElement* webrtcbin, GMainContext* context, Handlers handlers);
    ~cWebRtcSession();
    cWebRtcSession(const cWebRtcSession&) = delete;
    cWebRtcSession& operator=(const cWebRtcSession&) = delete;

    // Creates a data channel with default options and watches it; null when
    // webrtcbin made none. The caller owns the returned reference.
    GstWebRTCDataChannel* CreateDataChannel(const char* label);
    // Connects "on-open", "on-close", "on-error" and "on-message-string".
    void WatchDataChannel(GstWebRTCDataChannel* channel);

    // The server's answer as SDP text; false when it is not a usable answer
    // to the offer sent (SdpAnswer.h). webrtcbin may still refuse it later:
    // onAnswerRefused.
    [[nodiscard]] bool SetRemoteAnswer(const std::string& sdp);
    void AddCandidate(unsigned mline, const std::string& candidate);

    struct Core; // shared with the callbacks on GStreamer's threads

private:
    GstElement* mpWebrtc;
    std::shared_ptr<Core> mpCore;
    std::vector<GstWebRTCDataChannel*> mWatched;
};
