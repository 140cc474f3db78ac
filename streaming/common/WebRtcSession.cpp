/*
 * Connects a webrtcbin element to a set of handlers. GStreamer raises signals and promise replies
 * on its own threads; the callbacks here copy what they were given and post a closure, which calls
 * the handler. A negotiation runs from OnNegotiationNeeded through OnOfferCreated, which sets the
 * local description and hands the offer out, to SetRemoteAnswer, which checks the answer against
 * that offer. Core holds what the callbacks share, and each connection or promise has its own
 * strong reference on it, so a late callback still finds it after the session is gone.
 */
#include "WebRtcSession.h"

#include "ContextPoster.h"
#include "SdpAnswer.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>

// Shared by the session and by the CoreHold of each signal connection and promise. Whichever lets
// go last destroys it, so the destructor may run on a GStreamer thread.
struct cWebRtcSession::Core
{
    Core(GstElement* webrtc, GMainContext* context, Handlers h)
        : webrtcbin(GST_ELEMENT(gst_object_ref(webrtc))), poster(context), handlers(std::move(h))
    {
    }
    ~Core() { gst_object_unref(webrtcbin); }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    GstElement* webrtcbin; // a reference of its own: promises may outlive the session
    cContextPoster poster;
    Handlers handlers;
    std::string offer; // the local offer as sent (context)
};

namespace {

using Core = cWebRtcSession::Core;
using Handlers = cWebRtcSession::Handlers;
using CoreRef = std::shared_ptr<Core>;

// Signal and promise data: a strong reference, released by GLib when the
// handler is disconnected (or the promise freed) and no call is running. It
// is made on one thread and used and freed on GStreamer's: GLib's own locks
// order that, but the ThreadSanitizer stage does not see them, so the
// hand-over is stated on an atomic it sees (as cContextPoster does).
struct CoreHold
{
    // The store comes after core is set, so the acquire in Take() sees a complete hold.
    explicit CoreHold(const CoreRef& c) : core(c) { made.store(true, std::memory_order_release); }
    const CoreRef& Take() const
    {
        (void)made.load(std::memory_order_acquire);
        return core;
    }

    CoreRef core;
    std::atomic<bool> made{false};
};

gpointer Ref(const CoreRef& core)
{
    return new CoreHold(core);
}

// Destroy function in the form a promise takes. It may drop the last reference and so destroy the
// Core.
void UnrefPlain(gpointer data)
{
    auto* hold = static_cast<CoreHold*>(data);
    (void)hold->Take();
    delete hold;
}

// The same release in the form that a signal closure takes.
void Unref(gpointer data, GClosure*)
{
    UnrefPlain(data);
}

// The reference points into the hold. Callbacks that post copy it into a CoreRef, as their closure
// may run after the hold is deleted.
const CoreRef& CoreOf(gpointer data)
{
    return static_cast<CoreHold*>(data)->Take();
}

// Change function of the create-offer promise. It posts either the offer's text or a failure.
void OnOfferCreated(GstPromise* promise, gpointer data)
{
    CoreRef core = CoreOf(data);
    GstWebRTCSessionDescription* offer = nullptr;
    const GstStructure* reply = gst_promise_get_reply(promise);
    // A reply can carry an error instead of an offer, and there may be no reply at all. Both leave
    // offer null and end in onOfferFailed.
    if (reply != nullptr && gst_structure_has_field(reply, "offer"))
        gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    if (offer == nullptr) {
        core->poster.Post([core] {
            if (core->handlers.onOfferFailed)
                core->handlers.onOfferFailed();
        });
        return;
    }
    GstPromise* set = gst_promise_new();
    g_signal_emit_by_name(core->webrtcbin, "set-local-description", offer, set);
    // Nobody waits for the result of the local description, so the promise is interrupted and let
    // go at once.
    gst_promise_interrupt(set);
    gst_promise_unref(set);
    // The text is a new allocation made from the description, so it has to be taken before the
    // description is freed.
    gchar* text = gst_sdp_message_as_text(offer->sdp);
    std::string sdp(text != nullptr ? text : "");
    g_free(text);
    gst_webrtc_session_description_free(offer);
    core->poster.Post([core, sdp] {
        // Stored before the handler runs: an answer given to SetRemoteAnswer from then on is
        // checked against this offer.
        core->offer = sdp;
        if (core->handlers.onOffer)
            core->handlers.onOffer(sdp);
    });
}

// webrtcbin replies with an "error" when it does not take a description.
void OnRemoteDescriptionSet(GstPromise* promise, gpointer data)
{
    // The promise has already left its pending state when a change function runs, so this does not
    // block. An interrupted or expired promise is no refusal and posts nothing.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return;
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (reply == nullptr || !gst_structure_has_field(reply, "error"))
        return;
    CoreRef core = CoreOf(data);
    core->poster.Post([core] {
        if (core->handlers.onAnswerRefused)
            core->handlers.onAnswerRefused();
    });
}

// webrtcbin holds the promise until it replies, or drops it unanswered as it
// stops; either way the promise's reference on the core goes with it.
void OnNegotiationNeeded(GstElement* webrtc, gpointer data)
{
    GstPromise* promise = gst_promise_new_with_change_func(OnOfferCreated, Ref(CoreOf(data)), UnrefPlain);
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
    gst_promise_unref(promise);
}

// The candidate string belongs to the signal emission, so the closure carries a copy.
void OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data)
{
    CoreRef core = CoreOf(data);
    std::string text(candidate != nullptr ? candidate : "");
    core->poster.Post([core, mline, text] {
        if (core->handlers.onCandidate)
            core->handlers.onCandidate(mline, text);
    });
}

// Posts a channel event with a reference on the channel for the handler.
void PostChannel(const CoreRef& core, GstWebRTCDataChannel* channel,
                 std::function<void(GstWebRTCDataChannel*)> Handlers::*which)
{
    g_object_ref(channel);
    // The closure owns the channel reference through guard, so it is given back even when the
    // closure is destroyed without having run.
    auto guard = std::shared_ptr<GstWebRTCDataChannel>(channel, [](GstWebRTCDataChannel* c) { g_object_unref(c); });
    core->poster.Post([core, guard, which] {
        if (core->handlers.*which)
            (core->handlers.*which)(guard.get());
    });
}

void OnDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data)
{
    PostChannel(CoreOf(data), channel, &Handlers::onRemoteDataChannel);
}

void OnChannelOpen(GstWebRTCDataChannel* channel, gpointer data)
{
    PostChannel(CoreOf(data), channel, &Handlers::onChannelOpen);
}

void OnChannelClose(GstWebRTCDataChannel* channel, gpointer data)
{
    PostChannel(CoreOf(data), channel, &Handlers::onChannelClose);
}

void OnChannelError(GstWebRTCDataChannel* channel, GError*, gpointer data)
{
    PostChannel(CoreOf(data), channel, &Handlers::onChannelError);
}

// The text is valid only during the emission and is copied for the closure.
void OnChannelText(GstWebRTCDataChannel*, gchar* text, gpointer data)
{
    CoreRef core = CoreOf(data);
    std::string copy(text != nullptr ? text : "");
    core->poster.Post([core, copy] {
        if (core->handlers.onChannelText)
            core->handlers.onChannelText(copy);
    });
}

// Gives each connection a CoreHold of its own, which Unref deletes together with the closure.
// Disconnecting is therefore enough to release the reference.
template <class Callback>
void Connect(gpointer instance, const char* signal, Callback callback, const CoreRef& core)
{
    g_signal_connect_data(instance, signal, G_CALLBACK(callback), Ref(core), Unref, GConnectFlags(0));
}

} // namespace

// Takes two references on the element: one for the session's own calls, one in Core for promises
// that answer later. The signals are connected last, since their callbacks need a finished Core.
cWebRtcSession::cWebRtcSession(GstElement* webrtcbin, GMainContext* context, Handlers handlers)
    : mpWebrtc(GST_ELEMENT(gst_object_ref(webrtcbin))),
      mpCore(std::make_shared<Core>(webrtcbin, context, std::move(handlers)))
{
    Connect(mpWebrtc, "on-negotiation-needed", OnNegotiationNeeded, mpCore);
    Connect(mpWebrtc, "on-ice-candidate", OnIceCandidate, mpCore);
    Connect(mpWebrtc, "on-data-channel", OnDataChannel, mpCore);
}

cWebRtcSession::~cWebRtcSession()
{
    // Cancelled before the disconnecting, as a callback may be running on another thread and still
    // post while the handlers are being removed.
    mpCore->poster.Cancel();
    for (GstWebRTCDataChannel* channel : mWatched) {
        // Matched by function alone: the data of each connection is a separate CoreHold whose
        // address is not kept.
        g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(OnChannelOpen), nullptr);
        g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(OnChannelClose), nullptr);
        g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(OnChannelError), nullptr);
        g_signal_handlers_disconnect_matched(channel, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                             reinterpret_cast<gpointer>(OnChannelText), nullptr);
        g_object_unref(channel);
    }
    for (gpointer fn : {reinterpret_cast<gpointer>(OnNegotiationNeeded), reinterpret_cast<gpointer>(OnIceCandidate),
                        reinterpret_cast<gpointer>(OnDataChannel)})
        g_signal_handlers_disconnect_matched(mpWebrtc, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, fn, nullptr);
    gst_object_unref(mpWebrtc);
}

// Returns null when webrtcbin creates no channel. The reference that the signal returns goes to
// the caller; WatchDataChannel takes another for the session.
GstWebRTCDataChannel* cWebRtcSession::CreateDataChannel(const char* label)
{
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(mpWebrtc, "create-data-channel", label, nullptr, &channel);
    if (channel != nullptr)
        WatchDataChannel(channel);
    return channel;
}

// Watching a channel twice would deliver each of its events twice, so a known one is skipped. The
// reference in mWatched lasts until the destructor, so a listed address cannot be reused by a new
// channel.
void cWebRtcSession::WatchDataChannel(GstWebRTCDataChannel* channel)
{
    for (GstWebRTCDataChannel* watched : mWatched)
        if (watched == channel)
            return;
    mWatched.push_back(GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel)));
    Connect(channel, "on-open", OnChannelOpen, mpCore);
    Connect(channel, "on-close", OnChannelClose, mpCore);
    Connect(channel, "on-error", OnChannelError, mpCore);
    Connect(channel, "on-message-string", OnChannelText, mpCore);
}

// True means that the answer was handed to webrtcbin, not that it was taken: a refusal comes later
// through onAnswerRefused.
bool cWebRtcSession::SetRemoteAnswer(const std::string& sdp)
{
    GstSDPMessage* message = nullptr;
    // The check against the stored offer comes first. When it fails, nothing is parsed and message
    // is still null.
    if (sdpanswer::Check(mpCore->offer, sdp) != sdpanswer::Verdict::Usable ||
        gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK) {
        if (message != nullptr)
            gst_sdp_message_free(message);
        return false;
    }
    // The description takes over message, so freeing answer below frees both.
    GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
    // webrtcbin holds the promise until it replies.
    GstPromise* promise = gst_promise_new_with_change_func(OnRemoteDescriptionSet, Ref(mpCore), UnrefPlain);
    g_signal_emit_by_name(mpWebrtc, "set-remote-description", answer, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(answer);
    return true;
}

// The signal returns no result, so a candidate that webrtcbin does not take is not reported here.
void cWebRtcSession::AddCandidate(unsigned mline, const std::string& candidate)
{
    g_signal_emit_by_name(mpWebrtc, "add-ice-candidate", mline, candidate.c_str());
}
