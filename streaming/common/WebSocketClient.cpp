#include "WebSocketClient.h"

#include <libsoup/soup.h>

#include <atomic>

namespace {

std::atomic<int> gClosing{0};

// Keeps a closing connection until its handshake ends.
void OnClosedAfterRelease(SoupWebsocketConnection* connection, gpointer)
{
    --gClosing;
    g_signal_handlers_disconnect_by_func(connection, reinterpret_cast<gpointer>(OnClosedAfterRelease), nullptr);
    g_object_unref(connection);
}

} // namespace

int cWebSocketClient::ClosesPending()
{
    return gClosing.load();
}

void cWebSocketClient::FinishCloses(GMainContext* context, int maxMs)
{
    const gint64 deadline = g_get_monotonic_time() + gint64(maxMs) * 1000;
    while (ClosesPending() > 0 && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(context, FALSE))
            g_usleep(1000);
    }
    while (g_main_context_iteration(context, FALSE)) {
    }
}

cWebSocketClient::cWebSocketClient(Handlers handlers) : mHandlers(std::move(handlers)) {}

cWebSocketClient::~cWebSocketClient()
{
    Release();
}

void cWebSocketClient::Release()
{
    if (mpPending != nullptr) {
        mpPending->owner = nullptr; // the handshake's callback frees it
        mpPending = nullptr;
    }
    if (mpCancel != nullptr) {
        g_cancellable_cancel(mpCancel);
        g_object_unref(mpCancel);
        mpCancel = nullptr;
    }
    if (mpMessage != nullptr) {
        mTrust.Detach(mpMessage);
        g_object_unref(mpMessage);
        mpMessage = nullptr;
    }
    if (mpConnection != nullptr) {
        g_signal_handlers_disconnect_by_data(mpConnection, this);
        if (soup_websocket_connection_get_state(mpConnection) == SOUP_WEBSOCKET_STATE_OPEN) {
            ++gClosing;
            g_signal_connect(mpConnection, "closed", G_CALLBACK(OnClosedAfterRelease), nullptr);
            soup_websocket_connection_close(mpConnection, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
        } else {
            g_object_unref(mpConnection);
        }
        mpConnection = nullptr;
    }
    if (mpSession != nullptr) {
        soup_session_abort(mpSession);
        g_object_unref(mpSession);
        mpSession = nullptr;
    }
}

bool cWebSocketClient::Connect(const std::string& url, const std::string& caFile)
{
    Release();
    GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (uri == nullptr)
        return false;
    const std::string host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    g_uri_unref(uri);
    if (!mTrust.Load(caFile))
        return false;
    mpSession = soup_session_new();
    mpMessage = soup_message_new(SOUP_METHOD_GET, url.c_str());
    if (mpMessage == nullptr)
        return false;
    mTrust.Attach(mpMessage, host);
    mpCancel = g_cancellable_new();
    mpPending = new Pending{this};
    soup_session_websocket_connect_async(mpSession, mpMessage, nullptr, nullptr, G_PRIORITY_DEFAULT, mpCancel,
                                         OnConnected, mpPending);
    return true;
}

void cWebSocketClient::OnConnected(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<Pending*>(data);
    cWebSocketClient* client = pending->owner;
    delete pending;
    GError* error = nullptr;
    SoupWebsocketConnection* connection =
        soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
    if (client == nullptr) {
        // The client went away during the handshake.
        if (connection != nullptr)
            g_object_unref(connection);
        g_clear_error(&error);
        return;
    }
    client->mpPending = nullptr;
    if (connection == nullptr) {
        const std::string text = error != nullptr ? error->message : "handshake failed";
        g_clear_error(&error);
        if (client->mHandlers.onConnected)
            client->mHandlers.onConnected(false, text);
        return;
    }
    client->mpConnection = connection;
    g_signal_connect(connection, "message", G_CALLBACK(OnMessage), client);
    g_signal_connect(connection, "closed", G_CALLBACK(OnClosed), client);
    if (client->mHandlers.onConnected)
        client->mHandlers.onConnected(true, std::string());
}

void cWebSocketClient::OnMessage(SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer self)
{
    auto* client = static_cast<cWebSocketClient*>(self);
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (client->mHandlers.onMessage)
        client->mHandlers.onMessage(std::string(data != nullptr ? data : "", size), type == SOUP_WEBSOCKET_DATA_BINARY);
}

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

bool cWebSocketClient::SendText(const std::string& text)
{
    if (!IsOpen())
        return false;
    soup_websocket_connection_send_text(mpConnection, text.c_str());
    return true;
}

bool cWebSocketClient::SendText(const cSecret& text)
{
    if (!IsOpen())
        return false;
    soup_websocket_connection_send_text(mpConnection, text.c_str());
    return true;
}

void cWebSocketClient::Close(unsigned short code)
{
    if (IsOpen())
        soup_websocket_connection_close(mpConnection, code, nullptr);
}
