#include "BroadcastRest.h"

#include "Cardcast.h"
#include "Console.h"
#include "LogText.h"

#include <libsoup/soup.h>

namespace cardcast {

struct cBroadcastRest::Request
{
    cBroadcastRest* owner;
    SoupMessage* msg;
    std::function<void(unsigned, const std::string&)> done;
};

cBroadcastRest::cBroadcastRest(std::string host, int port, const std::string& caFile)
    : mHost(std::move(host)), mPort(port), mpSession(soup_session_new()), mpCancel(g_cancellable_new())
{
    mbTrustOk = mTrust.Load(caFile);
}

cBroadcastRest::~cBroadcastRest()
{
    if (mTimer != 0)
        g_source_remove(mTimer);
    g_cancellable_cancel(mpCancel);
    g_object_unref(mpCancel);
    soup_session_abort(mpSession);
    g_object_unref(mpSession);
}

std::string cBroadcastRest::Url(const std::string& streamId) const
{
    gchar* id = g_uri_escape_string(streamId.c_str(), nullptr, FALSE);
    const std::string url = "https://" + mHost + ":" + std::to_string(mPort) + "/WebRTCAppEE/rest/v2/broadcasts/" + id;
    g_free(id);
    return url.size() <= 255 ? url : std::string();
}

void cBroadcastRest::Send(const char* method, std::function<void(unsigned, const std::string&)> done)
{
    SoupMessage* msg = mUrl.empty() || !mbTrustOk ? nullptr : soup_message_new(method, mUrl.c_str());
    if (msg == nullptr) {
        done(0, "request not made");
        return;
    }
    soup_message_headers_append(soup_message_get_request_headers(msg), "accept", "application/json");
    mTrust.Attach(msg, mHost);
    auto* request = new Request{this, msg, std::move(done)};
    soup_session_send_and_read_async(mpSession, msg, G_PRIORITY_DEFAULT, mpCancel, OnReply, request);
}

void cBroadcastRest::OnReply(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* request = static_cast<Request*>(data);
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    if (body != nullptr)
        g_bytes_unref(body);
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const unsigned status = error != nullptr ? 0 : soup_message_get_status(request->msg);
    const char* phrase = soup_message_get_reason_phrase(request->msg);
    const std::string reason = error != nullptr ? error->message : phrase != nullptr ? phrase : "";
    g_clear_error(&error);
    if (!cancelled)
        request->owner->mTrust.Detach(request->msg);
    g_object_unref(request->msg);
    auto done = std::move(request->done);
    delete request;
    if (!cancelled)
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
            mTimer = g_timeout_add_full(
                G_PRIORITY_DEFAULT, kRetryMs,
                [](gpointer data) -> gboolean {
                    auto* next = static_cast<Next*>(data);
                    next->rest->mTimer = 0;
                    next->rest->Try(next->attempt, next->tryNumber);
                    return G_SOURCE_REMOVE;
                },
                new Next{this, attempt, tryNumber + 1}, [](gpointer data) { delete static_cast<Next*>(data); });
            return;
        }
        if (attempt < kAttempts) {
            Attempt(attempt + 1);
            return;
        }
        CONSOLE("Maximum DELETE attempts reached. Stopping process");
        mGone(false);
    });
}

} // namespace cardcast
