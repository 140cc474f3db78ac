#pragma once
// Stand-in of the WebRTC media server (the demo's and the tests'), written
// from the protocol the publishers speak: a TLS WebSocket server (libsoup,
// certificate from cServerCertificates) that takes "publish" with its token,
// answers "start", answers the offer through a real webrtcbin
// (cAnsweringPeer), trades candidates, answers "ping" with "pong", and
// serves the REST delete and get of a broadcast. Its user scripts each
// stream (answer, answer with mids of its own, stay silent, drop pongs, send
// an error) and the REST answers (a failing DELETE, a broadcast slow to
// go), sends any text to a stream, floods it with candidates, closes it,
// and reads back everything that arrived.
//
// The publish token is checked with the server's own SHA-256 (GLib's
// checksum), not with the publishers' code.
//
// The server runs on a thread of its own with its own GLib context. Every
// public operation may be called from any thread.

#include <libsoup/soup.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace streampeer {

class cAnsweringPeer;

// How the server treats one stream.
struct StreamScript
{
    enum class OnPublish {
        Start,  // "start", then answer the offer
        Silent, // never answer the publish command
        Error,  // an "error" with errorDefinition
    };
    OnPublish onPublish = OnPublish::Start;
    std::string errorDefinition;
    bool answerOffer = true;
    bool answerPings = true;
    // The answer is sent again and again (a flood's pace) until the
    // connection closes.
    bool repeatAnswer = false;
    // The answer names its sections with mids the offer does not have (each
    // "a=mid:" value and each name of its BUNDLE group changed), otherwise
    // the sound answer the peer made: webrtcbin takes it, so only the
    // publisher's own check of the answer against its offer refuses it.
    bool foreignMids = false;
};

// How the REST requests are answered, whatever their status.
enum class RestReply {
    Whole,       // the status with a short JSON body
    EndlessBody, // the status, then a body that never ends
    None,        // nothing at all: the request waits for ever
};

class cMediaServerStandIn
{
public:
    struct Options
    {
        std::string address = "169.254.2.2";
        unsigned port = 0; // 0: any free port (see Port())
        std::string webSocketPath = "/WebRTCAppEE/websocket";
        std::string streamToken; // the secret the publish tokens are made with
        std::string certFile;
        std::string keyFile;
    };

    // What the server saw of one WebSocket connection.
    struct StreamRecord
    {
        std::string streamId;          // from "publish"; empty before it
        std::string token;             // as received
        bool tokenValid = false;
        std::vector<std::string> texts; // every text received, in order
        bool closed = false;
        int closeCode = 0;             // the code the publisher closed with
    };

    struct RestRequest
    {
        std::string method;
        std::string path; // as sent, percent-encoding kept
        std::string accept;
        unsigned status = 0;
        int64_t at = 0; // arrival, g_get_monotonic_time
    };

    cMediaServerStandIn() = default;
    ~cMediaServerStandIn();
    cMediaServerStandIn(const cMediaServerStandIn&) = delete;
    cMediaServerStandIn& operator=(const cMediaServerStandIn&) = delete;

    // True when the server listens; false with Error() saying why.
    [[nodiscard]] bool Start(const Options& options);
    const std::string& Error() const { return mError; }
    void Stop();
    unsigned Port() const { return mPort; }

    // Scripts by the end of the stream identifier ("_dstream", "_1_astream");
    // the longest matching suffix wins; otherwise the default.
    void SetDefaultScript(const StreamScript& script);
    void SetScript(const std::string& idSuffix, const StreamScript& script);
    // Status the REST DELETE answers with (200 by default).
    void SetDeleteStatus(unsigned status);
    // GETs of a broadcast answered 200 after its first successful DELETE,
    // before the first 404 (0 by default: gone at once); a server slow to
    // drop it, or one that never does.
    void SetGetsBeforeGone(unsigned gets);
    void SetRestReply(RestReply reply);
    // Messages sent so far by the floods (FloodCandidates, FloodText, a
    // repeated answer).
    size_t Flooded() const;

    std::vector<StreamRecord> Streams() const;
    // The stream whose identifier ends with idSuffix.
    std::optional<StreamRecord> Stream(const std::string& idSuffix) const;
    std::shared_ptr<cAnsweringPeer> Peer(const std::string& idSuffix) const;
    std::vector<RestRequest> RestRequests() const;
    size_t Connections() const;
    // Every connection so far has closed (or none was made).
    bool AllClosed() const;

    // Sends a text to the stream's connection; false when there is none open.
    bool Send(const std::string& idSuffix, const std::string& text);
    // Sends the stream "takeCandidate" after "takeCandidate" (each a new
    // host candidate, 2000 a second) until its connection closes: a hostile
    // server. False when none is open.
    bool FloodCandidates(const std::string& idSuffix);
    // Sends the stream text after text at the same pace until its
    // connection closes; false when none is open.
    bool FloodText(const std::string& idSuffix, const std::string& text);
    // Writes the stream's connection full, as fast as the publisher reads,
    // with frames of the server's own making (the server sends nothing
    // else on it from then on): one text message that never ends (32 KiB
    // fragments, none the last), or complete text messages, each `text`,
    // without pause. Until the connection closes; false when none is open.
    bool SendEndlessMessage(const std::string& idSuffix);
    bool FloodWire(const std::string& idSuffix, const std::string& text);
    // Bytes those floods put on the wire so far.
    uint64_t WireBytes() const;
    // Closes the stream's connection with the code; false when none is open.
    bool Close(const std::string& idSuffix, unsigned short code);
    // Closes every open connection (the server going away mid-stream).
    void CloseAll(unsigned short code);
    // Holds the server's thread until Release (or Stop): a server that hangs
    // with its connections open, answering nothing, not even a close.
    void Hold();
    void Release();

private:
    struct Connection
    {
        SoupWebsocketConnection* ws = nullptr;
        StreamRecord record;
        std::shared_ptr<cAnsweringPeer> peer;
        std::vector<std::pair<unsigned, std::string>> pendingCandidates;
        guint floodTimer = 0;
        guint wireSource = 0; // a wire flood; libsoup sends nothing more then
    };

    void Run(const Options& options);
    bool Listen(const Options& options);
    // Runs fn on the server's thread and waits for it.
    void OnServer(const std::function<void()>& fn);
    StreamScript ScriptFor(const std::string& streamId) const;
    Connection* Find(const std::string& idSuffix);
    const Connection* Find(const std::string& idSuffix) const;

    void HandleText(Connection* c, const std::string& text);
    void HandlePublish(Connection* c, const std::string& streamId, const std::string& token);
    void SendOn(Connection* c, const std::string& text);
    // Queued from any thread onto the server thread; repeat floods the
    // stream with the text afterwards.
    void SendLater(const std::string& streamId, const std::string& text, bool repeat = false);
    std::string ExpectedToken(const std::string& streamId) const;
    struct Flood;
    // The flood's n-th message.
    using FloodText_t = std::function<std::string(const Connection& c, unsigned n)>;
    void StartFlood(Connection* c, FloodText_t text);
    bool FloodOpen(const std::string& idSuffix, FloodText_t text);
    static gboolean FloodTick(gpointer flood);
    struct WireFlood;
    bool StartWireFlood(const std::string& idSuffix, std::string first, std::string next);
    static gboolean WireTick(GObject* stream, gpointer flood);

    static void OnWebSocket(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws,
                            gpointer self);
    static void OnRest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self);
    static void SendEndlessBody(SoupServerMessage* msg);
    static void OnMessage(SoupWebsocketConnection* ws, gint type, GBytes* bytes, gpointer self);
    static void OnClosed(SoupWebsocketConnection* ws, gpointer self);

    mutable std::mutex mLock;
    std::condition_variable mReady;
    std::condition_variable mHold;
    bool mbHolding = false; // Hold asked, not yet released
    bool mbHeld = false;    // the server's thread is held
    bool mbStarted = false;
    std::string mError;
    std::string mToken;
    unsigned mPort = 0;
    std::thread mThread;
    GMainContext* mpContext = nullptr;
    GMainLoop* mpLoop = nullptr;
    SoupServer* mpServer = nullptr;

    StreamScript mDefaultScript;
    std::map<std::string, StreamScript> mScripts;
    unsigned mDeleteStatus = 200;
    unsigned mGetsBeforeGone = 0;
    RestReply mRestReply = RestReply::Whole;
    std::map<std::string, unsigned> mGetsAfterDelete; // by stream identifier
    size_t mFlooded = 0;
    uint64_t mWireBytes = 0;
    std::vector<std::unique_ptr<Connection>> mConnections;
    std::vector<RestRequest> mRest;
    std::vector<std::string> mDeleted;
};

} // namespace streampeer
