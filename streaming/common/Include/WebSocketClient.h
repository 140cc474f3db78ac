#pragma once
// One stream's WebSocket connection to the media server (libsoup 3), with
// TLS verified: the system's CA certificates, and when a CA file is given
// also that file's CAs (a media server whose certificate a private CA
// signs). The connection and its handlers live on the GLib context that is
// the calling thread's default when Connect runs; use the client from that
// context only.

#include "Secret.h"
#include "ServerTrust.h"

#include <gio/gio.h>

#include <functional>
#include <string>

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

class cWebSocketClient
{
public:
    struct Handlers
    {
        // The handshake finished: ok, or the error's text.
        std::function<void(bool ok, const std::string& error)> onConnected;
        // A whole message; binary tells a binary frame from a text frame.
        std::function<void(const std::string& payload, bool binary)> onMessage;
        // The connection closed (by either side).
        std::function<void()> onClosed;
    };

    explicit cWebSocketClient(Handlers handlers);
    // Closes an open connection with code 1000 and releases everything;
    // no handler runs afterwards. The close handshake goes on on the
    // context until the server answers (or libsoup gives up).
    ~cWebSocketClient();
    cWebSocketClient(const cWebSocketClient&) = delete;
    cWebSocketClient& operator=(const cWebSocketClient&) = delete;

    // Starts the asynchronous handshake with url ("wss://host:port/path").
    // caFile may be empty. False when the URL is not usable.
    [[nodiscard]] bool Connect(const std::string& url, const std::string& caFile);

    bool IsOpen() const;
    bool HasConnection() const { return mpConnection != nullptr; }
    // False when the connection is not open.
    bool SendText(const std::string& text);
    bool SendText(const cSecret& text);
    // Closes an open connection with the code.
    void Close(unsigned short code);

    // Connections whose close handshake is still going on (any client).
    static int ClosesPending();
    // Runs the context until every close handshake has ended or maxMs
    // milliseconds have passed (libsoup itself gives a server that does not
    // answer five seconds), then runs what is left ready in it.
    static void FinishCloses(GMainContext* context, int maxMs);

private:
    static void OnConnected(GObject* source, GAsyncResult* result, gpointer self);
    static void OnMessage(SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer self);
    static void OnClosed(SoupWebsocketConnection*, gpointer self);
    void Release();

    // The pending handshake: its callback finds the client through it, or
    // finds it gone.
    struct Pending
    {
        cWebSocketClient* owner;
    };

    Handlers mHandlers;
    SoupSession* mpSession = nullptr;
    SoupMessage* mpMessage = nullptr;
    SoupWebsocketConnection* mpConnection = nullptr;
    GCancellable* mpCancel = nullptr;
    Pending* mpPending = nullptr;
    cServerTrust mTrust;
};
