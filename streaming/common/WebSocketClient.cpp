/*
 * Opens a WebSocket over TLS with its own handshake and then leaves the framing to libsoup.
 * Connect starts a chain of asynchronous steps (socket and TLS, request, reply) that hand on one
 * Pending, which ends in either Open or Fail. A client that lets go only clears the Pending's
 * owner and cancels; the next callback frees it. Open connections that are released move to a
 * process-wide list until their close handshake ends, and FinishCloses waits for these, then cuts
 * them, at the end of the program.
 */
#include "WebSocketClient.h"

#include "ServerTrust.h"
#include "WebSocketHandshake.h"
#include "WebSocketInput.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Key under which the websocket object holds its socket connection. Open stores it, and
// FinishCloses reads it to reach the socket.
constexpr const char* kTcpConnection = "unit-tcp-connection";

// Connections released while their close handshake goes on.
std::mutex gClosingLock;
// Each entry owns the reference that the client gave up in Release; OnClosedAfterRelease takes it
// out again.
std::vector<SoupWebsocketConnection*> gClosing;
// Set once the program's end finishes the closes: what ends from then on
// is kept for the process's life rather than released.
bool gEnding = false;
// Guarded by gClosingLock like the rest. These references are not given back.
std::vector<GObject*> gKept;

// Drops a connection that has closed. At the program's end it is kept
// instead: each TLS connection holds its own copy of the system's CA
// certificates, whose release (hundreds of small frees) would take longer
// on a loaded card than the rest of the stop, for memory the process gives
// back as it exits.
void Drop(GObject* connection)
{
    {
        std::lock_guard<std::mutex> lock(gClosingLock);
        if (gEnding) {
            gKept.push_back(connection);
            return;
        }
    }
    // Outside the lock: the last unref runs finalizers, which should not happen with the mutex
    // held.
    g_object_unref(connection);
}

// Keeps a closing connection until its handshake ends.
void OnClosedAfterRelease(SoupWebsocketConnection* connection, gpointer)
{
    {
        std::lock_guard<std::mutex> lock(gClosingLock);
        // Taken off the list first, so that ClosesPending no longer counts it and FinishCloses
        // cannot pick up a connection about to be dropped.
        gClosing.erase(std::remove(gClosing.begin(), gClosing.end(), connection), gClosing.end());
    }
    g_signal_handlers_disconnect_by_func(connection, reinterpret_cast<gpointer>(OnClosedAfterRelease), nullptr);
    Drop(G_OBJECT(connection));
}

// Iterates context until no close is pending or the deadline (monotonic
// microseconds) has passed.
void IterateWhileClosing(GMainContext* context, gint64 deadline)
{
    // The iteration does not block, so the deadline is looked at again each time round. The 1 ms
    // sleep keeps an idle wait from spinning.
    while (cWebSocketClient::ClosesPending() > 0 && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(context, FALSE))
            g_usleep(1000);
    }
}

// A connection given up during the handshake closes without anyone
// waiting for it (a blocking close could wait on the server).
void CloseAndRelease(GIOStream* stream)
{
    // No cancellable is passed, as the Pending's own may already be cancelled and would fail the
    // close. The callback releases the reference that the Pending held.
    g_io_stream_close_async(
        stream, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            g_io_stream_close_finish(G_IO_STREAM(source), result, nullptr);
            Drop(source);
        },
        nullptr);
}

} // namespace

// State of one handshake, passed as user data from step to step. It may outlive the client, so
// callbacks look at owner before they touch the client.
struct cWebSocketClient::Pending
{
    cWebSocketClient* owner; // null once the client let go: the next callback frees it
    GCancellable* cancel = g_cancellable_new();
    GSocketClient* socketClient = g_socket_client_new();
    GUri* uri = nullptr;
    std::string host;
    cServerTrust trust; // watches the TLS handshake, which may outlive the client
    // Written asynchronously without a copy, so it has to live until OnRequestWritten.
    std::string request;
    std::string key;
    GSocketConnection* connection = nullptr;
    std::string reply;
    // Target of the asynchronous read, and so a member rather than a local of ReadReply.
    char buffer[1024];
    // Source id of the timer, 0 when none is running. The timer's callback clears it so that the
    // destructor does not remove a source that has ended.
    guint deadline = 0;
    // Set by the timer, so that Fail names the time limit rather than the cancellation it caused.
    bool late = false;

    explicit Pending(cWebSocketClient* client) : owner(client) {}
    ~Pending()
    {
        if (deadline != 0)
            g_source_remove(deadline);
        // The running operation may hold a reference of its own on the socket client, so the
        // handler that points at this object is removed explicitly.
        g_signal_handlers_disconnect_by_data(socketClient, this);
        g_object_unref(socketClient);
        g_object_unref(cancel);
        // Null when no connection was made, or when Open has taken it over.
        if (connection != nullptr)
            CloseAndRelease(G_IO_STREAM(connection));
        if (uri != nullptr)
            g_uri_unref(uri);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // With TLS switched on, GSocketClient returns a wrapper around the TLS stream. Returns null
    // when there is no such wrapper or its base is not TLS.
    GTlsConnection* Tls() const
    {
        GIOStream* base = G_IS_TCP_WRAPPER_CONNECTION(connection)
                              ? g_tcp_wrapper_connection_get_base_io_stream(G_TCP_WRAPPER_CONNECTION(connection))
                              : nullptr;
        return G_IS_TLS_CONNECTION(base) ? G_TLS_CONNECTION(base) : nullptr;
    }
};

int cWebSocketClient::ClosesPending()
{
    std::lock_guard<std::mutex> lock(gClosingLock);
    return static_cast<int>(gClosing.size());
}

// Waits up to maxMs for the closes to end by themselves, cuts the rest and waits once more. With
// maxMs 3000 the two waits last at most about 3 s and 1 s, with 400 about 0.4 s each.
void cWebSocketClient::FinishCloses(GMainContext* context, int maxMs)
{
    {
        std::lock_guard<std::mutex> lock(gClosingLock);
        // Set before the first wait, so that the connections which end during it are kept by Drop
        // as well.
        gEnding = true;
    }
    IterateWhileClosing(context, g_get_monotonic_time() + gint64(maxMs) * 1000);
    std::vector<SoupWebsocketConnection*> closing;
    {
        std::lock_guard<std::mutex> lock(gClosingLock);
        // A copy, so that the lock is not held while the connections are cut.
        closing = gClosing;
    }
    for (SoupWebsocketConnection* connection : closing) {
        // Open built this stream around a UnitWebSocketInput, which makes the cast below valid.
        GInputStream* input = g_io_stream_get_input_stream(soup_websocket_connection_get_io_stream(connection));
        // Cut before the shutdown: a reader that the shutdown wakes then finds the end of the
        // stream.
        unit_web_socket_input_cut(UNIT_WEB_SOCKET_INPUT(input));
        // The socket's end wakes a reader that waits for input.
        auto* tcp = static_cast<GSocketConnection*>(g_object_get_data(G_OBJECT(connection), kTcpConnection));
        if (tcp != nullptr)
            g_socket_shutdown(g_socket_connection_get_socket(tcp), TRUE, TRUE, nullptr);
    }
    // Cut, they end with the next read: as long again, a second at most.
    IterateWhileClosing(context, g_get_monotonic_time() + gint64(std::min(maxMs, 1000)) * 1000);
    // Runs what is still ready, without waiting for more.
    while (g_main_context_iteration(context, FALSE)) {
    }
}

cWebSocketClient::cWebSocketClient(Handlers handlers) : mHandlers(std::move(handlers)) {}

cWebSocketClient::~cWebSocketClient()
{
    Release();
}

// Lets go of a running handshake and of an open connection without waiting for either. It can be
// called in any state, as each pointer is checked and then cleared.
void cWebSocketClient::Release()
{
    if (mpPending != nullptr) {
        // Cleared before the cancel: the callback that follows sees no owner, frees the Pending
        // and calls no handler.
        mpPending->owner = nullptr;
        g_cancellable_cancel(mpPending->cancel);
        mpPending = nullptr;
    }
    if (mpConnection != nullptr) {
        // Disconnected before the close, so the client hears nothing more from a connection it has
        // released.
        g_signal_handlers_disconnect_by_data(mpConnection, this);
        if (soup_websocket_connection_get_state(mpConnection) == SOUP_WEBSOCKET_STATE_OPEN) {
            {
                std::lock_guard<std::mutex> lock(gClosingLock);
                // The client's reference moves to the list. This happens before the close starts,
                // so that the "closed" handler finds the entry.
                gClosing.push_back(mpConnection);
            }
            g_signal_connect(mpConnection, "closed", G_CALLBACK(OnClosedAfterRelease), nullptr);
            soup_websocket_connection_close(mpConnection, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
        } else {
            g_object_unref(mpConnection);
        }
        mpConnection = nullptr;
    }
    if (mpInput != nullptr)
        g_object_unref(mpInput);
    mpInput = nullptr;
}

// Returns false for what is known at once: an unusable URL, a scheme other than wss, no host, or a
// CA file that does not load. After true, the outcome comes through onConnected. An earlier
// connection or handshake is released first, even when the new URL then fails.
bool cWebSocketClient::Connect(const std::string& url, const std::string& caFile)
{
    Release();
    GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (uri == nullptr)
        return false;
    auto* pending = new Pending(this);
    pending->uri = uri;
    pending->host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    const int port = g_uri_get_port(uri) > 0 ? g_uri_get_port(uri) : 443;
    const char* query = g_uri_get_query(uri);
    const std::string path = *g_uri_get_path(uri) != '\0' ? g_uri_get_path(uri) : "/";
    // mpPending is not set yet, so deleting here leaves no pointer behind; the Pending frees the
    // URI too.
    if (g_strcmp0(g_uri_get_scheme(uri), "wss") != 0 || pending->host.empty() || !pending->trust.Load(caFile)) {
        delete pending;
        return false;
    }
    pending->key = websockethandshake::NewKey();
    pending->request = websockethandshake::Request(pending->host, port, query != nullptr ? path + "?" + query : path,
                                                   pending->key);
    g_socket_client_set_tls(pending->socketClient, TRUE);
    // This event comes just before the TLS handshake starts, which is the moment for the trust
    // object to attach to the connection.
    g_signal_connect(pending->socketClient, "event",
                     G_CALLBACK(+[](GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                                    GIOStream* connection, gpointer data) {
                         auto* p = static_cast<Pending*>(data);
                         if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING)
                             p->trust.Attach(connection, p->host);
                     }),
                     pending);
    // One timer covers the whole handshake, from the connect to the end of the reply.
    pending->deadline = g_timeout_add(kHandshakeMs, [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        p->deadline = 0;
        p->late = true;
        g_cancellable_cancel(p->cancel); // the step under way fails
        return G_SOURCE_REMOVE;
    }, pending);
    GSocketConnectable* address = g_network_address_new(pending->host.c_str(), static_cast<guint16>(port));
    g_socket_client_connect_async(pending->socketClient, address, pending->cancel, OnSocketConnected, pending);
    g_object_unref(address);
    // GIO does not run the callback from within the call that starts the operation, so it is early
    // enough to set this here.
    mpPending = pending;
    return true;
}

// Ends a handshake that did not succeed. It takes over both p and error; error may be null, and
// then text is the reason.
void cWebSocketClient::Fail(Pending* p, GError* error, const std::string& text)
{
    cWebSocketClient* client = p->owner;
    // The reason is built before error and p are freed. A passed time limit comes first, since the
    // error would then only say that the operation was cancelled.
    const std::string why = p->late ? "handshake not done within " + std::to_string(kHandshakeMs / 1000) + " s"
                            : error != nullptr ? error->message
                                               : text;
    g_clear_error(&error);
    delete p;
    if (client == nullptr)
        return;
    // Cleared before the handler runs, so that a handler which calls Connect again does not
    // release a freed Pending.
    client->mpPending = nullptr;
    if (client->mHandlers.onConnected)
        client->mHandlers.onConnected(false, why);
}

void cWebSocketClient::OnSocketConnected(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* p = static_cast<Pending*>(data);
    GError* error = nullptr;
    p->connection = g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error);
    // The connect may have succeeded just before the client let go. Fail then frees the Pending,
    // whose destructor closes the connection.
    if (p->connection == nullptr || p->owner == nullptr) {
        Fail(p, error, "not connected");
        return;
    }
    g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(p->connection)), p->request.data(),
                                    p->request.size(), G_PRIORITY_DEFAULT, p->cancel, OnRequestWritten, p);
}

void cWebSocketClient::OnRequestWritten(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* p = static_cast<Pending*>(data);
    GError* error = nullptr;
    // The finish call stands first so that it runs even without an owner and fills error.
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error) || p->owner == nullptr) {
        Fail(p, error, "request not sent");
        return;
    }
    ReadReply(p);
}

// Reads the next piece of the reply; OnReplyRead comes back here until the head is complete. A
// reply of 1500 bytes takes at least two reads of the 1024-byte buffer.
void cWebSocketClient::ReadReply(Pending* p)
{
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(p->connection)), p->buffer,
                              sizeof p->buffer, G_PRIORITY_DEFAULT, p->cancel, OnReplyRead, p);
}

void cWebSocketClient::OnReplyRead(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* p = static_cast<Pending*>(data);
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    // 0 is the end of the stream and sets no error, so the text given here becomes the reason.
    if (n <= 0 || p->owner == nullptr) {
        Fail(p, error, "connection closed during the handshake");
        return;
    }
    p->reply.append(p->buffer, static_cast<size_t>(n));
    // Searched in everything read so far, so a blank line split between two reads is found.
    const size_t head = websockethandshake::HeadLength(p->reply);
    // Bounds the head both when it is complete and when its end has not come yet; without the
    // second test a server could make reply grow until the time limit.
    if (head > websockethandshake::kMaxReplyHead ||
        (head == 0 && p->reply.size() > websockethandshake::kMaxReplyHead)) {
        Fail(p, nullptr, "handshake reply too long");
        return;
    }
    if (head == 0) {
        ReadReply(p);
        return;
    }
    std::string why;
    if (!websockethandshake::Accepted(p->reply.substr(0, head), p->key, &why)) {
        Fail(p, nullptr, why);
        return;
    }
    Open(p, head);
}

// Turns the finished handshake into a libsoup connection. The byte after headLength is the first
// of the WebSocket stream.
void cWebSocketClient::Open(Pending* p, size_t headLength)
{
    cWebSocketClient* client = p->owner;
    client->mpPending = nullptr;
    // The connection lives on while the trust object goes with p, so the two are separated first.
    if (GTlsConnection* tls = p->Tls())
        p->trust.Detach(tls);
    // What came with the reply's head is the server's first frames.
    GBytes* rest = g_bytes_new(p->reply.data() + headLength, p->reply.size() - headLength);
    GIOStream* connection = G_IO_STREAM(p->connection);
    // Ownership moves to the websocket below; the destructor of p would otherwise close the
    // connection.
    p->connection = nullptr;
    GInputStream* input =
        unit_web_socket_input_new(g_io_stream_get_input_stream(connection), rest, kMaxMessage);
    g_bytes_unref(rest);
    // Joins the bounded input with the connection's own output, so that only what is received is
    // counted.
    GIOStream* stream = g_simple_io_stream_new(input, g_io_stream_get_output_stream(connection));
    SoupWebsocketConnection* ws =
        soup_websocket_connection_new(stream, p->uri, SOUP_WEBSOCKET_CONNECTION_CLIENT, nullptr, nullptr, nullptr);
    g_object_unref(stream);
    // The TLS streams need their connection for as long as libsoup uses them.
    g_object_set_data_full(G_OBJECT(ws), kTcpConnection, connection, g_object_unref);
    // Not earlier: the reply's rest, the URI and the connection were all taken from p above.
    delete p;
    // The client keeps the reference made by the constructor, so MessageTooLarge still has an
    // answer after the connection has closed. Release gives it back.
    client->mpInput = UNIT_WEB_SOCKET_INPUT(input);
    client->mpConnection = ws;
    g_signal_connect(ws, "message", G_CALLBACK(OnMessage), client);
    g_signal_connect(ws, "closed", G_CALLBACK(OnClosed), client);
    if (client->mHandlers.onConnected)
        client->mHandlers.onConnected(true, std::string());
}

void cWebSocketClient::OnMessage(SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer self)
{
    auto* client = static_cast<cWebSocketClient*>(self);
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The data pointer can be null for an empty message, and a std::string must not be built from
    // null.
    if (client->mHandlers.onMessage)
        client->mHandlers.onMessage(std::string(data != nullptr ? data : "", size), type == SOUP_WEBSOCKET_DATA_BINARY);
}

// Leaves mpConnection in place: IsOpen goes by its state, and the next Release drops it.
void cWebSocketClient::OnClosed(SoupWebsocketConnection*, gpointer self)
{
    auto* client = static_cast<cWebSocketClient*>(self);
    if (client->mHandlers.onClosed)
        client->mHandlers.onClosed();
}

bool cWebSocketClient::IsOpen() const
{
    return mpConnection != nullptr && soup_websocket_connection_get_state(mpConnection) == SOUP_WEBSOCKET_STATE_OPEN;
}

bool cWebSocketClient::MessageTooLarge() const
{
    return mpInput != nullptr && unit_web_socket_input_overflowed(mpInput);
}

// True means that libsoup took the text for sending, not that it arrived. The text goes as a C
// string and so ends at its first NUL.
bool cWebSocketClient::SendText(const std::string& text)
{
    if (!IsOpen())
        return false;
    soup_websocket_connection_send_text(mpConnection, text.c_str());
    return true;
}

// Passes the secret's own characters on, without a std::string copy made here.
bool cWebSocketClient::SendText(const cSecret& text)
{
    if (!IsOpen())
        return false;
    soup_websocket_connection_send_text(mpConnection, text.c_str());
    return true;
}

// Starts the close handshake but keeps the connection and its handlers, so onClosed still comes.
void cWebSocketClient::Close(unsigned short code)
{
    if (IsOpen())
        soup_websocket_connection_close(mpConnection, code, nullptr);
}
