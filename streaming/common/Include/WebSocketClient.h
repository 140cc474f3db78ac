#pragma once
// One stream's WebSocket connection to the media server, with TLS verified:
// the system's CA certificates, and when a CA file is given also that
// file's CAs (a media server whose certificate a private CA signs). GIO
// makes the TCP and TLS connection, the client its own opening handshake
// (WebSocketHandshake.h), and libsoup reads and writes the frames, reading
// through WebSocketInput.h: a message from the server carries at most
// kMaxMessage bytes, its fragments together, and however fast the server
// sends, the rest of the program keeps its turns on the context. The
// connection and its handlers live on the GLib context that is the calling
// thread's default when Connect runs; use the client from that context
// only.

#include "Secret.h"

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>

typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _UnitWebSocketInput UnitWebSocketInput;

class cWebSocketClient
{
public:
    struct Handlers
    {
        // The handshake finished: ok, or the error's text.
        std::function<void(bool ok, const std::string& error)> onConnected;
        // A whole message; binary tells a binary frame from a text frame.
        std::function<void(const std::string& payload, bool binary)> onMessage;
        // The connection closed (by either side, or for a message past
        // kMaxMessage: MessageTooLarge).
        std::function<void()> onClosed;
    };

    // A real server's largest message (an SDP answer) is a few kB; libsoup
    // bounds one frame to the same.
    static constexpr uint64_t kMaxMessage = 128 * 1024;
    // The connection, TLS and the opening handshake together.
    static constexpr unsigned kHandshakeMs = 30000;

    explicit cWebSocketClient(Handlers handlers);
    // Closes an open connection with code 1000 and releases everything;
    // no handler runs afterwards. The close handshake goes on on the
    // context until the server answers (or libsoup gives up).
    ~cWebSocketClient();
    cWebSocketClient(const cWebSocketClient&) = delete;
    cWebSocketClient& operator=(const cWebSocketClient&) = delete;

    // Starts the asynchronous handshake with url ("wss://host[:port]/path").
    // caFile may be empty. False when the URL or the CA file is not usable.
    [[nodiscard]] bool Connect(const std::string& url, const std::string& caFile);

    bool IsOpen() const;
    bool HasConnection() const { return mpConnection != nullptr; }
    // The server sent a message of more than kMaxMessage bytes: the
    // connection was closed for it.
    bool MessageTooLarge() const;
    // False when the connection is not open.
    bool SendText(const std::string& text);
    bool SendText(const cSecret& text);
    // Closes an open connection with the code.
    void Close(unsigned short code);

    // Connections whose close handshake is still going on (any client).
    static int ClosesPending();
    // Runs context until every close handshake has ended, for at most maxMs
    // milliseconds: a server answers a close at once, but a hostile one may
    // never, or send on without pause. A connection still closing then is
    // cut (its socket shut down) and ends with its next read, for which the
    // context runs as long again (a second at most); what is left ready in
    // the context runs last. Call it where the context is owned and nothing
    // else waits on it (the program's end): a connection that ends from
    // then on is kept for the process's life, not released.
    static void FinishCloses(GMainContext* context, int maxMs);

private:
    struct Pending; // the handshake under way, freed by its last callback

    static void OnSocketConnected(GObject* source, GAsyncResult* result, gpointer pending);
    static void OnRequestWritten(GObject* source, GAsyncResult* result, gpointer pending);
    static void OnReplyRead(GObject* source, GAsyncResult* result, gpointer pending);
    static void ReadReply(Pending* pending);
    static void Fail(Pending* pending, GError* error, const std::string& text);
    static void Open(Pending* pending, size_t headLength);
    static void OnMessage(SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer self);
    static void OnClosed(SoupWebsocketConnection*, gpointer self);
    void Release();

    Handlers mHandlers;
    Pending* mpPending = nullptr;
    SoupWebsocketConnection* mpConnection = nullptr;
    UnitWebSocketInput* mpInput = nullptr;
};
