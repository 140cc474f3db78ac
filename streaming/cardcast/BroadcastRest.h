#pragma once
// The media server's REST removal of a broadcast it still holds, asynchronous
// on the GLib context (no request ever blocks the stream loops):
//   DeleteOnce      one DELETE (after "error" streamIdInUse or
//                   notSetRemoteDescription)
//   DeleteUntilGone up to two DELETEs, each followed by up to five GETs two
//                   seconds apart until the server answers 404 (after
//                   "session_restored")
// URL: https://<host>:<port>/WebRTCAppEE/rest/v2/broadcasts/<stream id,
// percent-encoded>, header "accept: application/json"; TLS is verified as
// for the WebSocket. Destroying the object cancels what is pending; no
// callback runs afterwards.
//
// Only a reply's status line counts: its body is never read (a server may
// send one without end), and the connection closes with the reply. A
// request without a status within kReplyMs fails (status 0), so a server
// that answers slowly or never holds the stream's end back by at most that
// much per request.

#include "ServerTrust.h"

#include <gio/gio.h>

#include <functional>
#include <string>

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;

namespace cardcast {

class cBroadcastRest
{
public:
    cBroadcastRest(std::string host, int port, const std::string& caFile);
    ~cBroadcastRest();
    cBroadcastRest(const cBroadcastRest&) = delete;
    cBroadcastRest& operator=(const cBroadcastRest&) = delete;

    // The broadcast's URL; empty when it would pass 255 characters.
    std::string Url(const std::string& streamId) const;

    // done(status, reason phrase); status 0 when no answer came.
    void DeleteOnce(const std::string& streamId, std::function<void(unsigned, const std::string&)> done);
    // done(gone).
    void DeleteUntilGone(const std::string& streamId, std::function<void(bool)> done);

    static constexpr int kAttempts = 2;
    static constexpr int kTries = 5;
    static constexpr unsigned kRetryMs = 2000;
    static constexpr unsigned kReplyMs = 5000;

private:
    struct Request;
    void Send(const char* method, std::function<void(unsigned, const std::string&)> done);
    void Attempt(int attempt);
    void Try(int attempt, int tryNumber);
    static void OnReply(GObject* source, GAsyncResult* result, gpointer request);
    static gboolean OnReplyLate(gpointer request);

    std::string mHost;
    int mPort;
    std::string mUrl;
    cServerTrust mTrust;
    bool mbTrustOk = false;
    SoupSession* mpSession = nullptr;
    Request* mpPending = nullptr; // one request at a time
    guint mTimer = 0;
    std::function<void(bool)> mGone;
};

} // namespace cardcast
