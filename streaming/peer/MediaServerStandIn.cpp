/*
 * Plays a media server to publishers: a libsoup HTTPS server with a signalling WebSocket and a
 * REST path, run by one thread on its own GLib context. OnWebSocket adds a Connection per socket;
 * OnMessage records its texts and HandleText replies as the stream's StreamScript says, creating a
 * cAnsweringPeer for an offer. Calls from other threads that touch sockets go through OnServer,
 * which runs them on the server's thread and waits. Records, scripts and counters are shared under
 * mLock. Start comes first; Stop ends the thread and the connections.
 */
#include "MediaServerStandIn.h"

#include "AnsweringPeer.h"

#include <json-glib/json-glib.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace streampeer {

namespace {

constexpr const char* kRestPrefix = "/WebRTCAppEE/rest/v2/broadcasts/";
// A flooding server's pace: 2000 messages a second.
constexpr guint kFloodPeriodMs = 5;
constexpr unsigned kFloodBurst = 10;
// A wire flood gives the server's context back after this much.
constexpr size_t kWireTurn = 256 * 1024;

// The length test comes first because the subtraction would wrap for a suffix longer than the
// text. An empty suffix fits every text.
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Each "a=mid:" value, and each name an "a=group:" line groups, with "x"
// added.
std::string WithForeignMids(const std::string& sdp)
{
    std::string out;
    for (size_t at = 0; at < sdp.size();) {
        // Finds where the next line starts, also when the last line has no newline: in "a\nb" the
        // first pass gives 2, and the second finds nothing and is capped to 3, the size, which
        // ends the loop.
        const size_t next = std::min(sdp.find('\n', at), sdp.size() - 1) + 1;
        std::string line = sdp.substr(at, next - at);
        at = next;
        // The line ending is split off so that the added "x" comes before it, and is put back
        // unchanged afterwards.
        const size_t end = line.find_first_of("\r\n");
        const std::string lineEnd = end == std::string::npos ? std::string() : line.substr(end);
        line.erase(std::min(end, line.size()));
        if (line.rfind("a=mid:", 0) == 0) {
            line += "x";
        } else if (line.rfind("a=group:", 0) == 0) {
            // The stream keeps its own copy of the line, so line can be refilled from it:
            // "a=group:BUNDLE 0 1" becomes "a=group:BUNDLE 0x 1x". The names must change just like
            // the mids, or the group would name media lines that the answer does not have.
            std::istringstream words(line);
            std::string word;
            words >> line; // the group's semantics
            while (words >> word)
                line += " " + word + "x";
        }
        out += line + lineEnd;
    }
    return out;
}

// A null object, a missing member and a member that is not a string all read as an empty string,
// so callers need no checks of their own.
std::string Member(JsonObject* object, const char* name)
{
    if (object == nullptr || !json_object_has_member(object, name))
        return std::string();
    JsonNode* node = json_object_get_member(object, name);
    if (JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING)
        return json_node_get_string(node);
    return std::string();
}

// Optional members are left out instead of being sent empty: a pong without a stream is just
// {"command":"pong"}.
std::string Message(const char* command, const std::string& streamId, const char* definition = nullptr)
{
    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "command");
    json_builder_add_string_value(builder, command);
    if (definition != nullptr) {
        json_builder_set_member_name(builder, "definition");
        json_builder_add_string_value(builder, definition);
    }
    if (!streamId.empty()) {
        json_builder_set_member_name(builder, "streamId");
        json_builder_add_string_value(builder, streamId.c_str());
    }
    json_builder_end_object(builder);
    JsonNode* root = json_builder_get_root(builder);
    gchar* text = json_to_string(root, FALSE);
    std::string result(text);
    g_free(text);
    json_node_unref(root);
    g_object_unref(builder);
    return result;
}

// The label and the id carry the same number, the index of the media line.
std::string CandidateMessage(const std::string& streamId, unsigned label, const std::string& candidate)
{
    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "command");
    json_builder_add_string_value(builder, "takeCandidate");
    json_builder_set_member_name(builder, "streamId");
    json_builder_add_string_value(builder, streamId.c_str());
    json_builder_set_member_name(builder, "label");
    json_builder_add_int_value(builder, label);
    json_builder_set_member_name(builder, "id");
    json_builder_add_int_value(builder, label);
    json_builder_set_member_name(builder, "candidate");
    json_builder_add_string_value(builder, candidate.c_str());
    json_builder_end_object(builder);
    JsonNode* root = json_builder_get_root(builder);
    gchar* text = json_to_string(root, FALSE);
    std::string result(text);
    g_free(text);
    json_node_unref(root);
    g_object_unref(builder);
    return result;
}

// A chunk of a body that never ends.
void AppendBodyChunk(SoupServerMessage* msg, gpointer)
{
    // SOUP_MEMORY_STATIC makes libsoup use these bytes in place, without a copy, so they have to
    // outlive every response: hence the function's static string.
    static const std::string chunk(64 * 1024, ' ');
    soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_STATIC, chunk.data(),
                             chunk.size());
}

void DestroySource(GMainContext* context, guint* id)
{
    // The lookup goes through the given context, because g_source_remove searches the default one.
    // Destroying the source also frees the flood attached to it. An id of 0 means that none is
    // running.
    GSource* source = *id != 0 ? g_main_context_find_source_by_id(context, *id) : nullptr;
    if (source != nullptr)
        g_source_destroy(source);
    *id = 0;
}

// A text frame as a server sends it (not masked): fin marks a message's
// last frame, continuation a frame after its first.
std::string ServerFrame(const std::string& payload, bool fin, bool continuation)
{
    // The top bit marks the final frame and the low bits hold the opcode, 1 for text and 0 for a
    // continuation. A whole text starts with 0x81, the first part of a longer one with 0x01, and a
    // further part that is not the last with 0x00.
    std::string frame(1, static_cast<char>((fin ? 0x80 : 0x00) | (continuation ? 0x0 : 0x1)));
    // Up to 125 bytes the length fits the second byte; above that the byte is 126 and two bytes
    // follow, high one first: 32768 is sent as 126, 0x80, 0x00. There is no 64-bit form here, so a
    // payload must stay below 65536 bytes.
    if (payload.size() < 126) {
        frame += static_cast<char>(payload.size());
    } else {
        frame += static_cast<char>(126);
        frame += static_cast<char>(payload.size() >> 8 & 0xff);
        frame += static_cast<char>(payload.size() & 0xff);
    }
    return frame + payload;
}

} // namespace

// The state of one raw flood between two calls of WireTick. The GLib source owns it and deletes it
// when it is destroyed.
struct cMediaServerStandIn::WireFlood
{
    cMediaServerStandIn* server;
    Connection* connection;
    std::string first; // written once
    std::string next;  // then again and again
    size_t at = 0;     // written of the block under way
    bool firstDone = false;
};

// The state of one timed flood, owned by its timer source. The count of texts sent so far is
// passed to the text function as the number of the next one.
struct cMediaServerStandIn::Flood
{
    cMediaServerStandIn* server;
    Connection* connection;
    FloodText_t text;
    unsigned sent;
};

cMediaServerStandIn::~cMediaServerStandIn()
{
    // A std::thread that is still joinable when destroyed ends the process, so the thread is
    // joined here if nobody has called Stop.
    Stop();
}

bool cMediaServerStandIn::Start(const Options& options)
{
    // Set before the thread exists, so ExpectedToken can read it there without the lock.
    mToken = options.streamToken;
    mThread = std::thread([this, options] { Run(options); });
    std::unique_lock<std::mutex> lock(mLock);
    // Run sets mbStarted once Listen has returned, with or without success, so a failed listen
    // ends this wait too.
    mReady.wait(lock, [this] { return mbStarted; });
    return mError.empty();
}

void cMediaServerStandIn::Run(const Options& options)
{
    // The context becomes this thread's default before anything is created on it, so that libsoup
    // attaches its sources here and not to the process's default context.
    mpContext = g_main_context_new();
    g_main_context_push_thread_default(mpContext);
    mpLoop = g_main_loop_new(mpContext, FALSE);
    const bool ok = Listen(options);
    {
        std::lock_guard<std::mutex> lock(mLock);
        mbStarted = true;
    }
    mReady.notify_all();
    if (ok)
        g_main_loop_run(mpLoop);

    // Peers and connections end on the thread that used them.
    std::vector<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Taken out of the shared list in one step, so the rest can be done without the lock. From
        // here on Streams, Stream and Peer no longer find anything: what a test wants to look at
        // must be read before Stop.
        connections.swap(mConnections);
    }
    for (auto& c : connections) {
        // The floods go first, because their state points at the connection and they would go on
        // writing to a socket that is being closed. The peer follows; a caller that got it from
        // Peer may keep it alive beyond this.
        DestroySource(mpContext, &c->floodTimer);
        DestroySource(mpContext, &c->wireSource);
        c->peer.reset();
        if (c->ws != nullptr && soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN)
            soup_websocket_connection_close(c->ws, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
    }
    // libsoup finishes a close handshake (and drops its timer) only while
    // the context runs; it waits five seconds for a peer that does not
    // close. A connection released while closing leaks libsoup's timer.
    const gint64 deadline = g_get_monotonic_time() + 7 * G_USEC_PER_SEC;
    auto closing = [&] {
        for (auto& c : connections)
            if (c->ws != nullptr && soup_websocket_connection_get_state(c->ws) != SOUP_WEBSOCKET_STATE_CLOSED)
                return true;
        return false;
    };
    // The loop has ended, so the context is turned by hand. The iteration does not block, and the
    // short sleep when nothing is ready lets the deadline be checked even if no event ever comes.
    while (closing() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(mpContext, FALSE))
            g_usleep(1000);
    }
    if (mpServer != nullptr) {
        soup_server_disconnect(mpServer);
        g_object_unref(mpServer);
        mpServer = nullptr;
    }
    // Works off whatever the closing and the disconnect have left ready on the context.
    while (g_main_context_iteration(mpContext, FALSE)) {
    }
    // libsoup 3 can leave a closed connection's close timer attached to the
    // context with a reference of its own: the connections and the context
    // are kept for the process's life instead of being released into a
    // leak.
    static std::mutex keptLock;
    static std::vector<gpointer> kept;
    {
        std::lock_guard<std::mutex> lock(keptLock);
        for (auto& c : connections) {
            if (c->ws != nullptr) {
                // The kept sockets outlive this object, so its handlers have to go, or a late
                // signal would call into a destroyed server.
                g_signal_handlers_disconnect_by_data(c->ws, this);
                kept.push_back(c->ws);
            }
        }
        kept.push_back(mpContext);
    }
    g_main_loop_unref(mpLoop);
    g_main_context_pop_thread_default(mpContext);
}

bool cMediaServerStandIn::Listen(const Options& options)
{
    GError* error = nullptr;
    GTlsCertificate* cert = g_tls_certificate_new_from_files(options.certFile.c_str(), options.keyFile.c_str(), &error);
    if (cert == nullptr) {
        mError = std::string("certificate: ") + (error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    // The server holds its own reference to the certificate, so the one made above can be dropped
    // right after.
    mpServer = SOUP_SERVER(soup_server_new("tls-certificate", cert, "server-header", "stand-in", nullptr));
    g_object_unref(cert);
    soup_server_add_websocket_handler(mpServer, options.webSocketPath.c_str(), nullptr, nullptr, OnWebSocket, this,
                                      nullptr);
    soup_server_add_handler(mpServer, "/WebRTCAppEE/rest/v2/broadcasts", OnRest, this, nullptr);

    // Takes a numeric address only; a host name gives null and ends in the error below.
    GSocketAddress* address = g_inet_socket_address_new_from_string(options.address.c_str(), options.port);
    if (address == nullptr) {
        mError = "bad address " + options.address;
        return false;
    }
    const gboolean listening = soup_server_listen(mpServer, address, SOUP_SERVER_LISTEN_HTTPS, &error);
    g_object_unref(address);
    if (!listening) {
        mError = std::string("listen: ") + (error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    // The port is read back from the server because with port 0 the system picks a free one, and
    // mPort is then the only place that tells which.
    GSList* uris = soup_server_get_uris(mpServer);
    if (uris != nullptr)
        mPort = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return mPort != 0;
}

// Stops the server's thread until Release and returns once it really stands still. Signalling and
// REST wait meanwhile, and so does everything that goes through OnServer, such as Send or Close.
// It must not be called on the server's own thread, which would wait for itself. A second call
// during a hold returns at once.
void cMediaServerStandIn::Hold()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mbHolding || mpContext == nullptr)
            return;
        mbHolding = true;
        mbHeld = false;
    }
    // An idle source ranks below the socket sources, so work that is already waiting at normal
    // priority is served before the hold begins.
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer self) -> gboolean {
            auto* server = static_cast<cMediaServerStandIn*>(self);
            std::unique_lock<std::mutex> lock(server->mLock);
            server->mbHeld = true;
            server->mHold.notify_all();
            // The wait gives mLock back, so the getters and setters that need only the lock go on
            // working during a hold.
            server->mHold.wait(lock, [server] { return !server->mbHolding; });
            server->mbHeld = false;
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(source, mpContext);
    g_source_unref(source);
    std::unique_lock<std::mutex> lock(mLock);
    mHold.wait(lock, [this] { return mbHeld; });
}

void cMediaServerStandIn::Release()
{
    std::lock_guard<std::mutex> lock(mLock);
    mbHolding = false;
    mHold.notify_all();
}

void cMediaServerStandIn::Stop()
{
    if (!mThread.joinable())
        return;
    // A held thread could not run the quit below, and OnServer would wait for it forever.
    Release();
    if (mpLoop != nullptr) {
        GMainLoop* loop = mpLoop;
        OnServer([loop] { g_main_loop_quit(loop); });
    }
    // The thread uses the loop and the context until its very end, so the pointers are cleared
    // only after the join.
    mThread.join();
    mpLoop = nullptr;
    mpContext = nullptr;
}

// Runs fn on the server's thread and returns when it is done, so fn may capture the caller's
// locals by reference. Called on that thread itself, it runs fn directly. The caller must not hold
// mLock, which the functions passed here take themselves.
void cMediaServerStandIn::OnServer(const std::function<void()>& fn)
{
    struct Call
    {
        std::function<void()> fn;
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    } call{fn, {}, {}, false};
    g_main_context_invoke(
        mpContext,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            c->fn();
            // The call lives on the waiting caller's stack. Notifying while the lock is held keeps
            // the caller from returning, and destroying the condition variable, before notify_all
            // has finished with it.
            std::lock_guard<std::mutex> lock(c->lock);
            c->finished = true;
            c->done.notify_all();
            return G_SOURCE_REMOVE;
        },
        &call);
    std::unique_lock<std::mutex> lock(call.lock);
    call.done.wait(lock, [&] { return call.finished; });
}

void cMediaServerStandIn::SetDefaultScript(const StreamScript& script)
{
    std::lock_guard<std::mutex> lock(mLock);
    mDefaultScript = script;
}

// A second script for the same suffix replaces the first. Scripts are looked up anew for each
// text, so a change also reaches connections that are already open.
void cMediaServerStandIn::SetScript(const std::string& idSuffix, const StreamScript& script)
{
    std::lock_guard<std::mutex> lock(mLock);
    mScripts[idSuffix] = script;
}

void cMediaServerStandIn::SetDeleteStatus(unsigned status)
{
    std::lock_guard<std::mutex> lock(mLock);
    mDeleteStatus = status;
}

void cMediaServerStandIn::SetGetsBeforeGone(unsigned gets)
{
    std::lock_guard<std::mutex> lock(mLock);
    mGetsBeforeGone = gets;
}

void cMediaServerStandIn::SetRestReply(RestReply reply)
{
    std::lock_guard<std::mutex> lock(mLock);
    mRestReply = reply;
}

size_t cMediaServerStandIn::Flooded() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mFlooded;
}

// The longest fitting suffix wins: with scripts for "1" and "cam1", the stream "live-cam1" gets
// the second. Because of the >=, a script under the empty suffix, of length 0, takes precedence
// over the default one. The result is a copy, so it stays good after the lock is gone.
StreamScript cMediaServerStandIn::ScriptFor(const std::string& streamId) const
{
    std::lock_guard<std::mutex> lock(mLock);
    const StreamScript* best = &mDefaultScript;
    size_t bestLength = 0;
    for (const auto& [suffix, script] : mScripts) {
        if (EndsWith(streamId, suffix) && suffix.size() >= bestLength) {
            best = &script;
            bestLength = suffix.size();
        }
    }
    return *best;
}

// The caller holds mLock; the mutex is not recursive, so Find does not take it. Connections leave
// the list only at the end of Run, so on the server's thread the pointer can be used after
// unlocking. Sockets that have not published have no id and are skipped, even for an empty suffix.
cMediaServerStandIn::Connection* cMediaServerStandIn::Find(const std::string& idSuffix)
{
    // The newest connection of the stream: a publisher that reconnects
    // replaces its earlier one.
    for (auto it = mConnections.rbegin(); it != mConnections.rend(); ++it)
        if (!(*it)->record.streamId.empty() && EndsWith((*it)->record.streamId, idSuffix))
            return it->get();
    return nullptr;
}

const cMediaServerStandIn::Connection* cMediaServerStandIn::Find(const std::string& idSuffix) const
{
    // The cast lets both overloads share one search, which changes nothing.
    return const_cast<cMediaServerStandIn*>(this)->Find(idSuffix);
}

std::vector<cMediaServerStandIn::StreamRecord> cMediaServerStandIn::Streams() const
{
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<StreamRecord> records;
    for (const auto& c : mConnections)
        records.push_back(c->record);
    return records;
}

std::optional<cMediaServerStandIn::StreamRecord> cMediaServerStandIn::Stream(const std::string& idSuffix) const
{
    std::lock_guard<std::mutex> lock(mLock);
    const Connection* c = Find(idSuffix);
    if (c == nullptr)
        return std::nullopt;
    return c->record;
}

// The shared pointer lets the caller go on reading the peer after its connection has ended.
std::shared_ptr<cAnsweringPeer> cMediaServerStandIn::Peer(const std::string& idSuffix) const
{
    std::lock_guard<std::mutex> lock(mLock);
    const Connection* c = Find(idSuffix);
    return c != nullptr ? c->peer : nullptr;
}

std::vector<cMediaServerStandIn::RestRequest> cMediaServerStandIn::RestRequests() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mRest;
}

// Closed connections count too: they stay in the list with their records until the server stops.
size_t cMediaServerStandIn::Connections() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mConnections.size();
}

// Also true while there has been no connection at all, so a caller may want to check Connections
// first.
bool cMediaServerStandIn::AllClosed() const
{
    std::lock_guard<std::mutex> lock(mLock);
    for (const auto& c : mConnections)
        if (!c->record.closed)
            return false;
    return true;
}

bool cMediaServerStandIn::Send(const std::string& idSuffix, const std::string& text)
{
    bool sent = false;
    OnServer([&] {
        Connection* c = nullptr;
        {
            // The lock covers only the search. The connection itself is used on the server's
            // thread, where it cannot be removed in the meantime.
            std::lock_guard<std::mutex> lock(mLock);
            c = Find(idSuffix);
        }
        if (c != nullptr && soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN) {
            SendOn(c, text);
            sent = true;
        }
    });
    return sent;
}

bool cMediaServerStandIn::FloodCandidates(const std::string& idSuffix)
{
    return FloodOpen(idSuffix, [](const Connection& c, unsigned n) {
        // The remainder keeps the port between 10000 and 59999, while the number after
        // "candidate:" goes on rising, so the texts still differ: n = 50001 gives port 10001
        // again.
        const std::string candidate = "candidate:" + std::to_string(n) + " 1 UDP 2015363327 169.254.2.2 " +
                                      std::to_string(10000 + n % 50000) + " typ host";
        return CandidateMessage(c.record.streamId, 0, candidate);
    });
}

bool cMediaServerStandIn::FloodText(const std::string& idSuffix, const std::string& text)
{
    return FloodOpen(idSuffix, [text](const Connection&, unsigned) { return text; });
}

bool cMediaServerStandIn::FloodOpen(const std::string& idSuffix, FloodText_t text)
{
    bool started = false;
    OnServer([&] {
        Connection* c = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            c = Find(idSuffix);
        }
        if (c != nullptr && soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN) {
            StartFlood(c, std::move(text));
            started = true;
        }
    });
    return started;
}

// True means that the close was begun. The record shows it only when the "closed" signal has
// reached OnClosed.
bool cMediaServerStandIn::Close(const std::string& idSuffix, unsigned short code)
{
    bool closed = false;
    OnServer([&] {
        Connection* c = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            c = Find(idSuffix);
        }
        if (c != nullptr && soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN) {
            soup_websocket_connection_close(c->ws, code, nullptr);
            closed = true;
        }
    });
    return closed;
}

void cMediaServerStandIn::CloseAll(unsigned short code)
{
    OnServer([&] {
        // The sockets are collected under the lock and closed after it: closing can raise
        // "closed", and OnClosed takes the same mutex.
        std::vector<SoupWebsocketConnection*> open;
        {
            std::lock_guard<std::mutex> lock(mLock);
            for (auto& c : mConnections)
                if (soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN)
                    open.push_back(c->ws);
        }
        for (SoupWebsocketConnection* ws : open)
            soup_websocket_connection_close(ws, code, nullptr);
    });
}

// To be called on the server's thread. A text for a socket that is closing or closed is dropped
// without notice.
void cMediaServerStandIn::SendOn(Connection* c, const std::string& text)
{
    if (c->wireSource != 0)
        return; // a frame of libsoup's would break into the flood's
    if (c->ws != nullptr && soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN)
        soup_websocket_connection_send_text(c->ws, text.c_str());
}

bool cMediaServerStandIn::SendEndlessMessage(const std::string& idSuffix)
{
    // The first frame opens a text message without ending it, and each one after it is a
    // continuation that is not final either, so the receiver never gets to the message's end. The
    // fragment of 32768 bytes fits the 16-bit length that ServerFrame writes.
    const std::string fragment(32 * 1024, ' ');
    return StartWireFlood(idSuffix, ServerFrame(fragment, false, false), ServerFrame(fragment, false, true));
}

bool cMediaServerStandIn::FloodWire(const std::string& idSuffix, const std::string& text)
{
    // Small texts are gathered into one block, so that a write carries many frames: 100 bytes make
    // a frame of 102, and 161 of them fill 16422 bytes. The block holds whole frames only, so it
    // can be repeated from its start without breaking the framing.
    std::string block;
    while (block.size() < 16 * 1024)
        block += ServerFrame(text, true, false);
    return StartWireFlood(idSuffix, std::string(), block);
}

uint64_t cMediaServerStandIn::WireBytes() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWireBytes;
}

bool cMediaServerStandIn::StartWireFlood(const std::string& idSuffix, std::string first, std::string next)
{
    bool started = false;
    OnServer([&] {
        Connection* c = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            c = Find(idSuffix);
        }
        // One raw flood per connection: two of them would write into the middle of each other's
        // frames.
        if (c == nullptr || c->wireSource != 0 || soup_websocket_connection_get_state(c->ws) != SOUP_WEBSOCKET_STATE_OPEN)
            return;
        GOutputStream* out = g_io_stream_get_output_stream(soup_websocket_connection_get_io_stream(c->ws));
        // Writes go straight to the socket's stream, past libsoup's own queue. The source fires
        // whenever the stream can take more, so the flood runs as fast as the publisher reads.
        GSource* source = g_pollable_output_stream_create_source(G_POLLABLE_OUTPUT_STREAM(out), nullptr);
        g_source_set_callback(source, G_SOURCE_FUNC(WireTick),
                              new WireFlood{this, c, std::move(first), std::move(next)},
                              [](gpointer data) { delete static_cast<WireFlood*>(data); });
        // A wireSource other than 0 also keeps SendOn quiet for as long as the flood runs.
        c->wireSource = g_source_attach(source, mpContext);
        g_source_unref(source);
        started = true;
    });
    return started;
}

// Writes until the socket is full or the turn is used up, then lets the context serve others. The
// turn is checked before a write, so it can be passed by up to one block.
gboolean cMediaServerStandIn::WireTick(GObject* stream, gpointer data)
{
    auto* flood = static_cast<WireFlood*>(data);
    Connection* c = flood->connection;
    size_t written = 0;
    bool open = soup_websocket_connection_get_state(c->ws) == SOUP_WEBSOCKET_STATE_OPEN;
    while (open && written < kWireTurn) {
        // The opening block goes out once, if there is one, and then the repeated one. A block
        // that was cut short continues where it stopped: with 10000 of 16422 bytes taken, the next
        // write offers the remaining 6422.
        const std::string& block = flood->firstDone || flood->first.empty() ? flood->next : flood->first;
        GError* error = nullptr;
        const gssize n = g_pollable_output_stream_write_nonblocking(
            G_POLLABLE_OUTPUT_STREAM(stream), block.data() + flood->at, block.size() - flood->at, nullptr, &error);
        // A full socket is no failure; the source calls again when there is room.
        const bool wait = n < 0 && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
        g_clear_error(&error);
        if (wait)
            break;
        if (n <= 0) {
            open = false; // the publisher went away
            break;
        }
        written += size_t(n);
        flood->at += size_t(n);
        if (flood->at == block.size()) {
            flood->at = 0;
            flood->firstDone = true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(flood->server->mLock);
        flood->server->mWireBytes += written;
    }
    if (open)
        return G_SOURCE_CONTINUE;
    // Cleared before the source goes, so that DestroySource does not look for an id that is no
    // longer in use. Returning G_SOURCE_REMOVE deletes the flood, which must not be touched after
    // that.
    c->wireSource = 0;
    return G_SOURCE_REMOVE;
}

// The way for a peer's JSON from webrtcbin's threads to the server's. Unlike OnServer it does not
// wait: the server's thread may itself be waiting for that peer's pipeline to stop, and the two
// could block each other.
void cMediaServerStandIn::SendLater(const std::string& streamId, const std::string& text, bool repeat)
{
    // The job carries the stream's id and not a Connection, and looks it up when it runs. If the
    // stream is gone by then, the text is dropped.
    struct Job
    {
        cMediaServerStandIn* server;
        std::string streamId;
        std::string text;
        bool repeat;
    };
    g_main_context_invoke_full(
        mpContext, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<Job*>(data);
            Connection* c = nullptr;
            {
                std::lock_guard<std::mutex> lock(job->server->mLock);
                c = job->server->Find(job->streamId);
            }
            if (c != nullptr)
                job->server->SendOn(c, job->text);
            // The text has gone out once already; with repeat the same text now follows at the
            // flood's pace.
            if (c != nullptr && job->repeat)
                job->server->StartFlood(c, [text = job->text](const Connection&, unsigned) { return text; });
            return G_SOURCE_REMOVE;
        },
        new Job{this, streamId, text, repeat}, [](gpointer data) { delete static_cast<Job*>(data); });
}

// The SHA-256 of the id, the word "publish" and the server's token, in lower-case hex: stream "s1"
// with token "k" hashes "s1publishk". The comparison is by exact text, so upper-case digits do not
// match.
std::string cMediaServerStandIn::ExpectedToken(const std::string& streamId) const
{
    const std::string input = streamId + "publish" + mToken;
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, input.c_str(), input.size());
    std::string token(digest);
    g_free(digest);
    return token;
}

void cMediaServerStandIn::OnWebSocket(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws,
                                      gpointer self)
{
    auto* server = static_cast<cMediaServerStandIn*>(self);
    auto connection = std::make_unique<Connection>();
    // libsoup only lends the socket to this handler; the reference keeps it for the Connection.
    // The stream's id is still empty and is filled in by HandlePublish.
    connection->ws = SOUP_WEBSOCKET_CONNECTION(g_object_ref(ws));
    g_signal_connect(ws, "message", G_CALLBACK(OnMessage), server);
    g_signal_connect(ws, "closed", G_CALLBACK(OnClosed), server);
    std::lock_guard<std::mutex> lock(server->mLock);
    server->mConnections.push_back(std::move(connection));
}

void cMediaServerStandIn::OnClosed(SoupWebsocketConnection* ws, gpointer self)
{
    auto* server = static_cast<cMediaServerStandIn*>(self);
    std::lock_guard<std::mutex> lock(server->mLock);
    // The connection is marked and not removed, so that its texts, token and close code can still
    // be read afterwards.
    for (auto& c : server->mConnections) {
        if (c->ws == ws) {
            c->record.closed = true;
            c->record.closeCode = soup_websocket_connection_get_close_code(ws);
        }
    }
}

void cMediaServerStandIn::OnMessage(SoupWebsocketConnection* ws, gint type, GBytes* bytes, gpointer self)
{
    auto* server = static_cast<cMediaServerStandIn*>(self);
    if (type != SOUP_WEBSOCKET_DATA_TEXT)
        return;
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The bytes need not end in a zero, so the size decides the length.
    const std::string text(data != nullptr ? data : "", size);
    Connection* c = nullptr;
    {
        std::lock_guard<std::mutex> lock(server->mLock);
        for (auto& each : server->mConnections)
            if (each->ws == ws)
                c = each.get();
        // Recorded before it is handled, so a text that is no valid JSON, or that the script
        // leaves unanswered, can be seen too.
        if (c != nullptr)
            c->record.texts.push_back(text);
    }
    if (c != nullptr)
        server->HandleText(c, text);
}

void cMediaServerStandIn::HandleText(Connection* c, const std::string& text)
{
    JsonParser* parser = json_parser_new();
    // Anything that is not a JSON object is ignored without a reply.
    if (!json_parser_load_from_data(parser, text.c_str(), text.size(), nullptr) ||
        !JSON_NODE_HOLDS_OBJECT(json_parser_get_root(parser))) {
        g_object_unref(parser);
        return;
    }
    JsonObject* object = json_node_get_object(json_parser_get_root(parser));
    const std::string command = Member(object, "command");
    // The id comes from this connection's earlier publish and not from the text at hand. For a
    // publish it is not yet the new one, so HandlePublish looks up the script again.
    const std::string streamId = c->record.streamId;
    const StreamScript script = ScriptFor(streamId);
    if (command == "publish") {
        HandlePublish(c, Member(object, "streamId"), Member(object, "token"));
    } else if (command == "takeConfiguration" && Member(object, "type") == "offer" && script.answerOffer) {
        const bool repeat = script.repeatAnswer;
        // Only the answer is repeated. The quoted command name tells it from the candidates, which
        // go out once each through the same function.
        auto peer = std::make_shared<cAnsweringPeer>(streamId, [this, streamId, repeat](const std::string& json) {
            SendLater(streamId, json, repeat && json.find("\"takeConfiguration\"") != std::string::npos);
        });
        // Set before TakeOffer, because the answer is made on another thread and may be ready at
        // once.
        if (script.foreignMids)
            peer->EditAnswer(WithForeignMids);
        if (peer->Start()) {
            peer->TakeOffer(Member(object, "sdp"));
            std::vector<std::pair<unsigned, std::string>> pending;
            {
                // Publishing the peer and taking the waiting candidates is one step under the
                // lock, so a candidate is either in this batch or finds the peer. They are passed
                // on after the offer, in the order they came.
                std::lock_guard<std::mutex> lock(mLock);
                c->peer = peer;
                pending.swap(c->pendingCandidates);
            }
            for (const auto& [label, candidate] : pending)
                peer->TakeCandidate(label, candidate);
        }
    } else if (command == "takeCandidate") {
        const unsigned label = json_object_has_member(object, "label")
                                   ? static_cast<unsigned>(json_object_get_int_member(object, "label"))
                                   : 0;
        const std::string candidate = Member(object, "candidate");
        std::shared_ptr<cAnsweringPeer> peer;
        {
            std::lock_guard<std::mutex> lock(mLock);
            peer = c->peer;
            if (peer == nullptr)
                c->pendingCandidates.emplace_back(label, candidate);
        }
        if (peer != nullptr)
            peer->TakeCandidate(label, candidate);
    } else if (command == "ping" && script.answerPings) {
        SendOn(c, Message("pong", std::string()));
    }
    g_object_unref(parser);
}

void cMediaServerStandIn::StartFlood(Connection* c, FloodText_t text)
{
    // One timed flood per connection; a second request leaves the running one as it is.
    if (c->floodTimer != 0)
        return;
    GSource* source = g_timeout_source_new(kFloodPeriodMs);
    g_source_set_callback(source, FloodTick, new Flood{this, c, std::move(text), 0},
                          [](gpointer data) { delete static_cast<Flood*>(data); });
    // Attached to the server's context by hand, since g_timeout_add would use the default context,
    // which this thread does not run.
    c->floodTimer = g_source_attach(source, mpContext);
    g_source_unref(source);
}

gboolean cMediaServerStandIn::FloodTick(gpointer data)
{
    auto* flood = static_cast<Flood*>(data);
    Connection* c = flood->connection;
    if (c->ws == nullptr || soup_websocket_connection_get_state(c->ws) != SOUP_WEBSOCKET_STATE_OPEN) {
        // Cleared because the source removes itself here; the id must not be looked up again at
        // shutdown.
        c->floodTimer = 0;
        return G_SOURCE_REMOVE;
    }
    {
        // Counted before they go out: a publisher that ends on them must
        // find them counted, however late this thread runs afterwards.
        std::lock_guard<std::mutex> lock(flood->server->mLock);
        flood->server->mFlooded += kFloodBurst;
    }
    // The numbering goes on from tick to tick: the first passes 0 to 9 to the text function, the
    // second 10 to 19.
    for (unsigned i = 0; i < kFloodBurst; ++i)
        flood->server->SendOn(c, flood->text(*c, flood->sent++));
    return G_SOURCE_CONTINUE;
}

void cMediaServerStandIn::HandlePublish(Connection* c, const std::string& streamId, const std::string& token)
{
    const bool valid = !streamId.empty() && token == ExpectedToken(streamId);
    {
        // Stored for a refused publish as well, so that a test can find the attempt by its id and
        // see the token that was sent.
        std::lock_guard<std::mutex> lock(mLock);
        c->record.streamId = streamId;
        c->record.token = token;
        c->record.tokenValid = valid;
    }
    // A refusal comes ahead of the script, so not even a Silent stream hides a wrong token or an
    // empty id.
    if (!valid) {
        SendOn(c, Message("error", streamId, "unauthorized_access"));
        return;
    }
    const StreamScript script = ScriptFor(streamId);
    switch (script.onPublish) {
    case StreamScript::OnPublish::Start:
        SendOn(c, Message("start", streamId));
        // The broadcast runs: the server says so (the publishers may wait
        // for it before they change a running stream).
        SendOn(c, Message("notification", streamId, "publish_started"));
        break;
    case StreamScript::OnPublish::Error:
        SendOn(c, Message("error", streamId, script.errorDefinition.c_str()));
        break;
    case StreamScript::OnPublish::Silent:
        break;
    }
}

void cMediaServerStandIn::OnRest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer self)
{
    auto* server = static_cast<cMediaServerStandIn*>(self);
    RestRequest request;
    request.at = g_get_monotonic_time();
    request.method = soup_server_message_get_method(msg);
    request.path = g_uri_get_path(soup_server_message_get_uri(msg));
    const char* accept =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "accept");
    request.accept = accept != nullptr ? accept : "";

    std::string id;
    // What follows the prefix is the stream's id, percent-decoded: "cam%201" becomes "cam 1". A
    // broken escape gives null and so an empty id, which is answered with 404, as is a path
    // without an id.
    if (request.path.compare(0, strlen(kRestPrefix), kRestPrefix) == 0) {
        gchar* decoded = g_uri_unescape_string(request.path.c_str() + strlen(kRestPrefix), nullptr);
        id = decoded != nullptr ? decoded : "";
        g_free(decoded);
    }
    std::lock_guard<std::mutex> lock(server->mLock);
    bool known = false;
    // The ids must be equal here, unlike in Find, where a suffix is enough.
    for (const auto& c : server->mConnections)
        known = known || (!id.empty() && c->record.streamId == id);
    bool deleted = false;
    for (const auto& d : server->mDeleted)
        deleted = deleted || d == id;
    if (id.empty()) {
        request.status = SOUP_STATUS_NOT_FOUND;
    } else if (request.method == "DELETE") {
        request.status = server->mDeleteStatus;
        // Only a DELETE that is answered with 200 marks the stream as deleted; with another status
        // set, later GETs go on finding it.
        if (request.status == SOUP_STATUS_OK)
            server->mDeleted.push_back(id);
    } else if (request.method == "GET") {
        request.status = known ? SOUP_STATUS_OK : SOUP_STATUS_NOT_FOUND;
        // Lets a deleted stream linger. With mGetsBeforeGone at 2 the count reads 0, 1, 2, so two
        // GETs still get 200 and the third gets 404; at 0 the first one does. GETs before the
        // deletion are not counted, as the tests before the increment fail.
        if (known && deleted && server->mGetsAfterDelete[id]++ >= server->mGetsBeforeGone)
            request.status = SOUP_STATUS_NOT_FOUND;
    } else {
        request.status = SOUP_STATUS_METHOD_NOT_ALLOWED;
    }
    // Recorded with the status decided above, whatever the reply mode then does with it.
    server->mRest.push_back(request);
    switch (server->mRestReply) {
    case RestReply::Whole:
        soup_server_message_set_status(msg, request.status, nullptr);
        soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, "{}", 2);
        break;
    case RestReply::EndlessBody:
        soup_server_message_set_status(msg, request.status, nullptr);
        SendEndlessBody(msg);
        break;
    case RestReply::None:
        // Pausing keeps the request open without a status or a body, so the client is left
        // waiting.
        soup_server_message_pause(msg);
        break;
    }
}

void cMediaServerStandIn::SendEndlessBody(SoupServerMessage* msg)
{
    // Chunked, because a body without an end has no length to announce. The first chunk is
    // appended by hand: it sets off the first "wrote-chunk", and each of those appends the next.
    soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg), SOUP_ENCODING_CHUNKED);
    // One chunk more each time one has gone out: the body grows only as
    // fast as the client takes it.
    AppendBodyChunk(msg, nullptr);
    g_signal_connect(msg, "wrote-chunk", G_CALLBACK(AppendBodyChunk), nullptr);
}

} // namespace streampeer
