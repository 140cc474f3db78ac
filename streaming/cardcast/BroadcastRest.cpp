/*
 * Removes a broadcast from the media server with asynchronous requests, one at a time. Send starts
 * a request with a deadline, and OnReply is the single place that frees it and passes status and
 * reason on. DeleteUntilGone chains these callbacks: Attempt sends the DELETE, Try polls with GET
 * and comes back through a timer or a further Attempt. mUrl and mGone hold the target and the
 * final callback for the whole chain, so a new removal must wait until the last has reported.
 */
#include "BroadcastRest.h"

#include "Cardcast.h"
#include "Console.h"
#include "LogText.h"

#include <libsoup/soup.h>

namespace cardcast {

// State of one request, owned by the pending operation and deleted in OnReply, also when the
// object that sent it is gone.
struct cBroadcastRest::Request
{
    cBroadcastRest* owner; // null once the object is gone: no callback then
    SoupMessage* msg;
    GCancellable* cancel;
    guint late;            // the reply's deadline
    bool timedOut;
    std::function<void(unsigned, const std::string&)> done;
};

cBroadcastRest::cBroadcastRest(std::string host, int port, const std::string& caFile)
    : mHost(std::move(host)), mPort(port), mpSession(soup_session_new())
{
    // A failed load is not reported here; each later Send then answers with status 0.
    mbTrustOk = mTrust.Load(caFile);
}

cBroadcastRest::~cBroadcastRest()
{
    // The timer's callback would call Try on a destroyed object.
    if (mTimer != 0)
        g_source_remove(mTimer);
    if (mpPending != nullptr) {
        // Its reply callback still runs (cancelled) and frees it.
        mpPending->owner = nullptr;
        if (mpPending->late != 0)
            g_source_remove(mpPending->late);
        // Zeroed so that OnReply does not remove the source a second time.
        mpPending->late = 0;
        // Detached while mTrust still exists; the message outlives this object until OnReply drops
        // it.
        mTrust.Detach(mpPending->msg);
        g_cancellable_cancel(mpPending->cancel);
    }
    soup_session_abort(mpSession);
    g_object_unref(mpSession);
}

std::string cBroadcastRest::Url(const std::string& streamId) const
{
    // No reserved character is exempted, so a "/" in the id becomes %2F and the id stays one path
    // segment.
    gchar* id = g_uri_escape_string(streamId.c_str(), nullptr, FALSE);
    const std::string url = "https://" + mHost + ":" + std::to_string(mPort) + "/WebRTCAppEE/rest/v2/broadcasts/" + id;
    g_free(id);
    // 255 characters still pass; at 256 the result is empty and Send makes no request.
    return url.size() <= 255 ? url : std::string();
}

void cBroadcastRest::Send(const char* method, std::function<void(unsigned, const std::string&)> done)
{
    SoupMessage* msg = mUrl.empty() || !mbTrustOk ? nullptr : soup_message_new(method, mUrl.c_str());
    if (msg == nullptr) {
        // Here done runs before Send returns; otherwise it runs later from the main context.
        done(0, "request not made");
        return;
    }
    soup_message_headers_append(soup_message_get_request_headers(msg), "accept", "application/json");
    mTrust.Attach(msg, mHost);
    mpPending = new Request{this, msg, g_cancellable_new(), 0, false, std::move(done)};
    mpPending->late = g_timeout_add(kReplyMs, OnReplyLate, mpPending);
    soup_session_send_async(mpSession, msg, G_PRIORITY_DEFAULT, mpPending->cancel, OnReply, mpPending);
}

gboolean cBroadcastRest::OnReplyLate(gpointer data)
{
    auto* request = static_cast<Request*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so OnReply must not find its id.
    request->late = 0;
    // The destructor cancels through the same cancellable; this flag marks the deadline as the
    // cause.
    request->timedOut = true;
    g_cancellable_cancel(request->cancel); // the reply callback says so
    return G_SOURCE_REMOVE;
}

void cBroadcastRest::OnReply(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* request = static_cast<Request*>(data);
    GError* error = nullptr;
    GInputStream* body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    unsigned status = 0;
    std::string reason;
    // A body stream means a reply came, whatever its status: a 404 arrives here too, not as an
    // error. Without one the status stays 0, and a passed deadline reads "No reply within 5 s"
    // (5000 / 1000).
    if (body != nullptr) {
        status = soup_message_get_status(request->msg);
        const char* phrase = soup_message_get_reason_phrase(request->msg);
        reason = phrase != nullptr ? phrase : "";
    } else if (request->timedOut) {
        reason = "No reply within " + std::to_string(kReplyMs / 1000) + " s";
    } else {
        reason = error != nullptr ? error->message : "no reply";
    }
    g_clear_error(&error);
    cBroadcastRest* owner = request->owner;
    if (owner != nullptr) {
        // Cleared before done runs, since done may send the next request.
        owner->mpPending = nullptr;
        owner->mTrust.Detach(request->msg);
        // The connection goes with the unread body: closing the body
        // stream then waits for nothing the server still sends.
        soup_session_abort(owner->mpSession);
    }
    if (body != nullptr)
        g_object_unref(body);
    if (request->late != 0)
        g_source_remove(request->late);
    g_object_unref(request->cancel);
    g_object_unref(request->msg);
    // Moved out so that the request is already freed when done runs; done may start a new one, and
    // nothing here touches the owner afterwards.
    auto done = std::move(request->done);
    delete request;
    if (owner != nullptr)
        done(status, reason);
}

void cBroadcastRest::DeleteOnce(const std::string& streamId, std::function<void(unsigned, const std::string&)> done)
{
    mUrl = Url(streamId);
    Send(SOUP_METHOD_DELETE, std::move(done));
}

void cBroadcastRest::DeleteUntilGone(const std::string& streamId, std::function<void(bool)> done)
{
    mUrl = Url(streamId);
    mGone = std::move(done);
    Attempt(1);
}

void cBroadcastRest::Attempt(int attempt)
{
    Send(SOUP_METHOD_DELETE, [this, attempt](unsigned status, const std::string& reason) {
        // The reason phrase is the server's text.
        const std::string shown = LogShownText(reason);
        // Only 200 leads on to the polling. Any other status, 204 or 0 included, reports false at
        // once, without a second DELETE.
        if (status != SOUP_STATUS_OK) {
            CONSOLE("Stream DELETE request failed: %u (%s)", status, shown.c_str());
            CARD_LOG(Warning, " Stream DELETE request failed %u (%s)", status, shown.c_str());
            mGone(false);
            return;
        }
        CONSOLE("Stream DELETE request successful: %u (%s)", status, shown.c_str());
        CARD_LOG(Debug, " Stream DELETE request successful %u (%s)", status, shown.c_str());
        Try(attempt, 1);
    });
}

void cBroadcastRest::Try(int attempt, int tryNumber)
{
    Send(SOUP_METHOD_GET, [this, attempt, tryNumber](unsigned status, const std::string&) {
        // Only 404 proves the removal; a 200, another status or no reply at all (0) uses up one
        // try.
        if (status == SOUP_STATUS_NOT_FOUND) {
            CONSOLE("Received 404 - Not Found. Stream successfully deleted");
            CARD_LOG(Debug, " Received 404 - Not Found. Stream successfully deleted");
            mGone(true);
            return;
        }
        if (status == SOUP_STATUS_OK)
            CONSOLE("Stream GET request successful: %u", status);
        else
            CONSOLE("Stream GET request failed: %u", status);
        if (tryNumber < kTries) {
            struct Next
            {
                cBroadcastRest* rest;
                int attempt;
                int tryNumber;
            };
            // The destroy notify frees Next both after the timer has fired and when the destructor
            // removes it unfired.
            mTimer = g_timeout_add_full(
                G_PRIORITY_DEFAULT, kRetryMs,
                [](gpointer data) -> gboolean {
                    auto* next = static_cast<Next*>(data);
                    // Zeroed before Try, which may lead to a new timer whose id must be kept.
                    next->rest->mTimer = 0;
                    next->rest->Try(next->attempt, next->tryNumber);
                    return G_SOURCE_REMOVE;
                },
                new Next{this, attempt, tryNumber + 1}, [](gpointer data) { delete static_cast<Next*>(data); });
            return;
        }
        // The fifth GET is followed by the next DELETE without a pause. At worst that makes 2
        // DELETEs and 10 GETs with 8 pauses of 2 s: 12 x 5 s + 16 s = 76 s until mGone(false).
        if (attempt < kAttempts) {
            Attempt(attempt + 1);
            return;
        }
        CONSOLE("Maximum DELETE attempts reached. Stopping process");
        mGone(false);
    });
}

} // namespace cardcast
