// The test bed checked on its own, before any publisher uses it: a minimal
// publisher written here (its own WebSocket client and offering webrtcbin,
// nothing of the product's code) talks to the stand-in media server over TLS
// in the veth sandbox. The stand-in must refuse a wrong token, answer a
// right one, negotiate real media, measure each channel of the decoded
// audio, collect data-channel records, write a viewer text back, answer
// pings, and serve the REST delete and get of a broadcast.

#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/StreamBed.h"

#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/Wait.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <json-glib/json-glib.h>
#include <libsoup/soup.h>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

constexpr Millis kBedTimeout(20000);
constexpr const char* kSecret = "s3cr3t";
constexpr const char* kBedStreamId = "C7_U1_1_astream";
// SHA-256 of "C7_U1_1_astream" "publish" "s3cr3t" (the project's known answer).
constexpr const char* kKnownToken = "8ea65c9874d0d10e3734ff2a8da99bf1993b3cdf07cb8f80c74c9fffcefe139c";

// Reads one top-level member as text, so that numbers and strings compare alike: {"label":0} gives
// "0". Text that does not parse, a root that is not an object, a missing member and a value of
// another type give the empty string, which a caller cannot tell from a member that is empty.
std::string Field(const std::string& json, const char* name)
{
    JsonParser* parser = json_parser_new();
    std::string value;
    if (json_parser_load_from_data(parser, json.c_str(), json.size(), nullptr) &&
        JSON_NODE_HOLDS_OBJECT(json_parser_get_root(parser))) {
        JsonObject* o = json_node_get_object(json_parser_get_root(parser));
        if (json_object_has_member(o, name)) {
            JsonNode* n = json_object_get_member(o, name);
            if (json_node_get_value_type(n) == G_TYPE_STRING)
                value = json_node_get_string(n);
            else if (json_node_get_value_type(n) == G_TYPE_INT64)
                value = std::to_string(json_node_get_int(n));
        }
    }
    // The object and its nodes belong to the parser, so the value had to be copied out before
    // this.
    g_object_unref(parser);
    return value;
}

// A publisher reduced to what the protocol needs, driven from the test's
// thread on a context of its own.
class cMiniPublisher
{
public:
    // The context becomes the thread's default, so libsoup's asynchronous work lands on it. Pushes
    // and pops must nest: the destructor has to run on this same thread, and of two publishers the
    // later one must go first.
    cMiniPublisher() : mpContext(g_main_context_new()) { g_main_context_push_thread_default(mpContext); }

    // Teardown runs from the sources of callbacks to the context. The pipeline stops first so that
    // webrtcbin raises nothing more for this object, then the socket closes, then the session
    // goes. The context is popped last, since the steps before it still iterate it.
    ~cMiniPublisher()
    {
        if (mpPipeline != nullptr) {
            gst_element_set_state(mpPipeline, GST_STATE_NULL);
            g_signal_handlers_disconnect_by_data(mpWebrtc, this);
            if (mpChannel != nullptr) {
                g_signal_handlers_disconnect_by_data(mpChannel, this);
                g_object_unref(mpChannel);
            }
            // gst_bin_get_by_name gave a reference of its own beside the one the pipeline holds,
            // so both are released.
            gst_object_unref(mpWebrtc);
            gst_object_unref(mpPipeline);
        }
        if (mpWs != nullptr) {
            // After a close begun by the server the connection is no longer open and must not be
            // told to close again; the wait below then ends as soon as the state is CLOSED.
            if (soup_websocket_connection_get_state(mpWs) == SOUP_WEBSOCKET_STATE_OPEN)
                soup_websocket_connection_close(mpWs, SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
            // The close handshake (and libsoup's timer for it) ends only
            // while the context runs.
            Pump([this] { return soup_websocket_connection_get_state(mpWs) == SOUP_WEBSOCKET_STATE_CLOSED; },
                 Millis(2000));
            g_signal_handlers_disconnect_by_data(mpWs, this);
            g_object_unref(mpWs);
        }
        if (mpSession != nullptr)
            g_object_unref(mpSession);
        // A condition that is never true makes Pump run for the full 50 ms, so that what the
        // release of the session left queued is still dispatched while the context exists.
        Pump([] { return false; }, Millis(50));
        g_main_context_pop_thread_default(mpContext);
        g_main_context_unref(mpContext);
    }

    // Makes caFile the session's certificate database and starts the handshake asynchronously,
    // with Pump dispatching its completion. False means one of three things: the CA file could not
    // be loaded, the handshake ended without a connection (OnConnected ran, mpWs stayed null), or
    // it did not end within kBedTimeout.
    bool Connect(const std::string& url, const std::string& caFile)
    {
        GError* error = nullptr;
        GTlsDatabase* db = g_tls_file_database_new(caFile.c_str(), &error);
        if (db == nullptr) {
            g_clear_error(&error);
            return false;
        }
        mpSession = soup_session_new_with_options("tls-database", db, nullptr);
        // The session holds its own reference to the database through the property.
        g_object_unref(db);
        SoupMessage* msg = soup_message_new(SOUP_METHOD_GET, url.c_str());
        soup_session_websocket_connect_async(mpSession, msg, nullptr, nullptr, G_PRIORITY_DEFAULT, nullptr,
                                             OnConnected, this);
        g_object_unref(msg);
        return Pump([this] { return mbConnectDone; }, kBedTimeout) && mpWs != nullptr;
    }

    // Needs a connected socket and the thread that iterates the context; callbacks on other
    // threads go through SendLater.
    void SendText(const std::string& text) { soup_websocket_connection_send_text(mpWs, text.c_str()); }

    // Keeps the id for the offer and the candidates that follow. Both arguments enter the JSON
    // unescaped, so neither may hold a quote or a backslash.
    void Publish(const std::string& id, const std::string& token)
    {
        mStreamId = id;
        SendText("{\"command\":\"publish\",\"streamId\":\"" + id + "\",\"token\":\"" + token +
                 "\",\"video\":false,\"audio\":true}");
    }

    // Starts the offering pipeline with a data channel; negotiation follows.
    bool StartMedia(const char* amplitudes)
    {
        // The caps between the payloader and "offer." fix the payload type at 97 and tell
        // webrtcbin what the audio section of the offer must describe. The amplitudes reach the
        // source as given: "0.5,0.125" ends up as the two channels that the media test measures.
        const std::string launch =
            std::string("webrtcbin name=offer bundle-policy=max-bundle zorvikdmasrc amplitudes=") + amplitudes +
            " ! audioconvert ! opusenc ! rtpopuspay ! "
            "application/x-rtp,media=audio,encoding-name=OPUS,payload=97 ! offer.";
        GError* error = nullptr;
        mpPipeline = gst_parse_launch(launch.c_str(), &error);
        if (mpPipeline == nullptr) {
            ADD_FAILURE() << (error != nullptr ? error->message : "launch");
            g_clear_error(&error);
            return false;
        }
        mpWebrtc = gst_bin_get_by_name(GST_BIN(mpPipeline), "offer");
        // Both handlers are connected before the element leaves NULL, so no request to negotiate
        // and no candidate can be missed.
        g_signal_connect(mpWebrtc, "on-negotiation-needed", G_CALLBACK(OnNegotiationNeeded), this);
        g_signal_connect(mpWebrtc, "on-ice-candidate", G_CALLBACK(OnIceCandidate), this);
        // webrtcbin creates data channels only once it is at least in READY. Doing it before
        // PLAYING puts the channel into the first offer, so no second negotiation is needed for
        // it.
        gst_element_set_state(mpPipeline, GST_STATE_READY);
        g_signal_emit_by_name(mpWebrtc, "create-data-channel", "channel", nullptr, &mpChannel);
        if (mpChannel == nullptr)
            return false;
        g_signal_connect(mpChannel, "on-message-string", G_CALLBACK(OnChannelText), this);
        // ASYNC and NO_PREROLL are normal answers for a pipeline that is still starting or is
        // live, so only FAILURE counts as not started.
        return gst_element_set_state(mpPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }

    // Returns false until the channel is open, which lets it serve as a condition for Pump: it is
    // retried until the one call that sends. True means that the text was handed to the channel,
    // not that it arrived. StartMedia must have succeeded before.
    bool SendRecord(const std::string& text)
    {
        GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
        g_object_get(mpChannel, "ready-state", &state, nullptr);
        if (state != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN)
            return false;
        g_signal_emit_by_name(mpChannel, "send-string", text.c_str());
        return true;
    }

    // Iterates the context until done() or the timeout.
    bool Pump(const std::function<bool()>& done, Millis timeout)
    {
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the timeout.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Runs all that is ready without blocking, then sleeps 2 ms. Many conditions depend on
            // the server or on webrtcbin's threads, which need not wake this context, so a
            // blocking iteration could sleep past the moment they become true.
            while (g_main_context_iteration(mpContext, FALSE)) {
            }
            g_usleep(2000);
        }
        return true;
    }

    // Returns a copy, so that callers can walk it without holding the lock.
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mTexts;
    }
    // Looks through everything received since the connection began, so a reply that came before
    // the wait still counts. It cannot tell a second "start" from the first.
    bool Got(const std::string& command)
    {
        for (const std::string& t : Texts())
            if (Field(t, "command") == command)
                return true;
        return false;
    }
    std::vector<std::string> ViewerTexts()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mViewerTexts;
    }
    // Needs no lock: OnClosed sets the flag while the context is iterated, which happens on the
    // test's thread.
    bool Closed() const { return mbClosed; }

private:
    static void OnConnected(GObject* session, GAsyncResult* result, gpointer self)
    {
        auto* p = static_cast<cMiniPublisher*>(self);
        p->mpWs = soup_session_websocket_connect_finish(SOUP_SESSION(session), result, nullptr);
        // Set on failure too, so that Connect stops waiting at once instead of after its whole
        // timeout.
        p->mbConnectDone = true;
        if (p->mpWs != nullptr) {
            g_signal_connect(p->mpWs, "message", G_CALLBACK(OnMessage), p);
            g_signal_connect(p->mpWs, "closed", G_CALLBACK(OnClosed), p);
        }
    }
    static void OnClosed(SoupWebsocketConnection*, gpointer self) { static_cast<cMiniPublisher*>(self)->mbClosed = true; }
    // Records each text before acting on it, so a test can also wait for the messages handled
    // here. The answer and the server's candidates go straight to webrtcbin, which exists only
    // after StartMedia.
    static void OnMessage(SoupWebsocketConnection*, gint, GBytes* bytes, gpointer self)
    {
        auto* p = static_cast<cMiniPublisher*>(self);
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        // GBytes promises no terminating zero, so the length is passed along.
        const std::string text(data, size);
        {
            // The lock covers just the append, as OnChannelText takes the same mutex on another
            // thread and webrtcbin is called further down.
            std::lock_guard<std::mutex> lock(p->mLock);
            p->mTexts.push_back(text);
        }
        if (Field(text, "type") == "answer") {
            GstSDPMessage* sdp = nullptr;
            gst_sdp_message_new_from_text(Field(text, "sdp").c_str(), &sdp);
            // The description takes over sdp, so freeing the answer frees both.
            GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
            SetDescription(p->mpWebrtc, "set-remote-description", answer);
            gst_webrtc_session_description_free(answer);
        } else if (Field(text, "command") == "takeCandidate") {
            g_signal_emit_by_name(p->mpWebrtc, "add-ice-candidate", std::stoi(Field(text, "label")),
                                  Field(text, "candidate").c_str());
        }
    }
    // webrtcbin's own threads: the sends below go through the context.
    void SendLater(std::string text)
    {
        // Called from another thread, this queues the job until Pump next iterates the context.
        // The pair owns its copy of the text, and the destroy notify deletes it after the single
        // run.
        g_main_context_invoke_full(
            mpContext, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<std::pair<cMiniPublisher*, std::string>*>(data);
                job->first->SendText(job->second);
                return G_SOURCE_REMOVE;
            },
            new std::pair<cMiniPublisher*, std::string>(this, std::move(text)),
            [](gpointer data) { delete static_cast<std::pair<cMiniPublisher*, std::string>*>(data); });
    }
    static void OnNegotiationNeeded(GstElement* webrtc, gpointer self)
    {
        // The offer is made asynchronously: the promise calls OnOfferCreated when the reply is
        // there, so webrtcbin's thread is not held up here.
        GstPromise* promise = gst_promise_new_with_change_func(OnOfferCreated, self, nullptr);
        g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
    }
    static void OnOfferCreated(GstPromise* promise, gpointer self)
    {
        auto* p = static_cast<cMiniPublisher*>(self);
        GstWebRTCSessionDescription* offer = nullptr;
        gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer,
                          nullptr);
        // gst_structure_get handed out a copy of the description, so it outlives the promise and
        // is freed at the end.
        gst_promise_unref(promise);
        // Set before the offer is sent, so that the answer finds an element that already has its
        // local offer.
        SetDescription(p->mpWebrtc, "set-local-description", offer);
        gchar* sdp = gst_sdp_message_as_text(offer->sdp);
        // An SDP is full of line breaks, which JSON must escape, so this message is built with
        // json-glib rather than by joining strings.
        JsonBuilder* b = json_builder_new();
        json_builder_begin_object(b);
        json_builder_set_member_name(b, "command");
        json_builder_add_string_value(b, "takeConfiguration");
        json_builder_set_member_name(b, "streamId");
        json_builder_add_string_value(b, p->mStreamId.c_str());
        json_builder_set_member_name(b, "type");
        json_builder_add_string_value(b, "offer");
        json_builder_set_member_name(b, "sdp");
        json_builder_add_string_value(b, sdp);
        json_builder_end_object(b);
        JsonNode* root = json_builder_get_root(b);
        gchar* text = json_to_string(root, FALSE);
        p->SendLater(text);
        g_free(text);
        json_node_unref(root);
        g_object_unref(b);
        g_free(sdp);
        gst_webrtc_session_description_free(offer);
    }
    // The index of the media line goes out twice as a bare number: for the first section,
    // "label":0 and "id":0.
    static void OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer self)
    {
        auto* p = static_cast<cMiniPublisher*>(self);
        p->SendLater("{\"command\":\"takeCandidate\",\"streamId\":\"" + p->mStreamId +
                     "\",\"label\":" + std::to_string(mline) + ",\"id\":" + std::to_string(mline) +
                     ",\"candidate\":\"" + candidate + "\"}");
    }
    static void OnChannelText(GstWebRTCDataChannel*, gchar* text, gpointer self)
    {
        auto* p = static_cast<cMiniPublisher*>(self);
        std::lock_guard<std::mutex> lock(p->mLock);
        p->mViewerTexts.emplace_back(text);
    }

    GMainContext* mpContext = nullptr;
    SoupSession* mpSession = nullptr;
    SoupWebsocketConnection* mpWs = nullptr;
    bool mbConnectDone = false;
    bool mbClosed = false;
    // Read by webrtcbin's callbacks without a lock, so Publish must have set it before StartMedia.
    std::string mStreamId;
    GstElement* mpPipeline = nullptr;
    GstElement* mpWebrtc = nullptr;
    GstWebRTCDataChannel* mpChannel = nullptr;
    // Guards mTexts and mViewerTexts; the other members do without it.
    std::mutex mLock;
    std::vector<std::string> mTexts;
    std::vector<std::string> mViewerTexts;
};

class TestBedTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        InitGstForTests();
        std::string error;
        ASSERT_TRUE(StartStandIn(mRunRoot.Path(), kSecret, "/WebRTCAppEE/websocket", &mCerts, &mServer, &error))
            << error;
        mUrl = "wss://169.254.2.2:" + std::to_string(mServer.Port()) + "/WebRTCAppEE/websocket";
    }

    std::string RestUrl(const std::string& id) const
    {
        return "https://169.254.2.2:" + std::to_string(mServer.Port()) + "/WebRTCAppEE/rest/v2/broadcasts/" + id;
    }

    cServerCertificates mCerts;
    cMediaServerStandIn mServer;
    std::string mUrl;
};

TEST_F(TestBedTest, ARightTokenIsAnsweredWithStartAndAWrongOneWithAnError)
{
    // The wrong token differs from the right one in its last digit alone, d for c, so a check of
    // the length or of a prefix would not tell them apart.
    struct Case
    {
        const char* token;
        const char* command;
        bool valid;
    } cases[] = {
        {kKnownToken, "start", true},
        {"8ea65c9874d0d10e3734ff2a8da99bf1993b3cdf07cb8f80c74c9fffcefe139d", "error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // A new publisher for each case starts with empty lists, so Got cannot find the reply of
        // the case before.
        cMiniPublisher publisher;
        ASSERT_TRUE(publisher.Connect(mUrl, mCerts.CaFile()));
        publisher.Publish(kBedStreamId, c.token);
        ASSERT_TRUE(publisher.Pump([&] { return publisher.Got(c.command); }, kBedTimeout));
        // The server's streams are looked up by "_1_astream", the tail of the full id
        // "C7_U1_1_astream"; the REST path takes the full id. A refused publish must leave a
        // record as well.
        const auto record = mServer.Stream("_1_astream");
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->tokenValid, c.valid);
    }
}

TEST_F(TestBedTest, PingsAreAnsweredUnlessTheScriptDropsThem)
{
    for (bool answer : {true, false}) {
        StreamScript script;
        script.answerPings = answer;
        mServer.SetScript("_1_astream", script);
        cMiniPublisher publisher;
        ASSERT_TRUE(publisher.Connect(mUrl, mCerts.CaFile()));
        publisher.Publish(kBedStreamId, kKnownToken);
        ASSERT_TRUE(publisher.Pump([&] { return publisher.Got("start"); }, kBedTimeout));
        publisher.SendText("{\"command\":\"ping\"}");
        publisher.SendText("{\"command\":\"stop-marker\"}");
        // The marker arrives after the ping: once the server holds it, a
        // pong would have been sent already.
        ASSERT_TRUE(publisher.Pump(
            [&] {
                // The three texts are the publish, the ping and the marker.
                auto r = mServer.Stream("_1_astream");
                return r && r->texts.size() >= 3;
            },
            kBedTimeout));
        // Waiting for something absent uses up the whole timeout, so the dropped case gets only
        // 300 ms. The other returns as soon as the pong is in.
        const bool gotPong = publisher.Pump([&] { return publisher.Got("pong"); }, Millis(answer ? 5000 : 300));
        EXPECT_EQ(gotPong, answer);
    }
}

TEST_F(TestBedTest, TheAnswerCarriesEachChannelAndTheDataChannelBothWays)
{
    cMiniPublisher publisher;
    ASSERT_TRUE(publisher.Connect(mUrl, mCerts.CaFile()));
    publisher.Publish(kBedStreamId, kKnownToken);
    ASSERT_TRUE(publisher.Pump([&] { return publisher.Got("start"); }, kBedTimeout));
    ASSERT_TRUE(publisher.StartMedia("0.5,0.125"));
    ASSERT_TRUE(publisher.Pump([&] { return publisher.SendRecord("'{\"ty\":\"md\"}'"); }, kBedTimeout))
        << "the data channel never opened";

    std::shared_ptr<cAnsweringPeer> peer;
    ASSERT_TRUE(publisher.Pump([&] { return (peer = mServer.Peer("_1_astream")) != nullptr; }, kBedTimeout));
    ASSERT_TRUE(publisher.Pump([&] { return peer->AudioLevels().buffers > 50; }, kBedTimeout))
        << ::testing::PrintToString(peer->Errors());
    // The first wait shows that audio flows at all. The levels then start afresh, so that the
    // start of the stream does not weigh on the values compared.
    peer->ResetLevels();
    ASSERT_TRUE(publisher.Pump([&] { return peer->AudioLevels().buffers > 50; }, kBedTimeout));
    const auto levels = peer->AudioLevels();
    ASSERT_EQ(levels.rmsDb.size(), 2u);
    // A sine of amplitude a has an RMS of a/sqrt(2): 0.5 -> -9.03 dBFS,
    // 0.125 -> -21.07 dBFS. Opus keeps a tone's level within 1.5 dB.
    EXPECT_NEAR(levels.rmsDb[0], -9.03, 1.5);
    // The channels lie 12 dB apart, far beyond the tolerance, so swapped or mixed channels would
    // fail.
    EXPECT_NEAR(levels.rmsDb[1], -21.07, 1.5);

    ASSERT_TRUE(publisher.Pump([&] { return !peer->Records().empty(); }, kBedTimeout));
    EXPECT_EQ(peer->Records().front(), "'{\"ty\":\"md\"}'");
    ASSERT_TRUE(peer->SendViewerText("viewer says hi"));
    ASSERT_TRUE(publisher.Pump([&] { return !publisher.ViewerTexts().empty(); }, kBedTimeout));
    EXPECT_EQ(publisher.ViewerTexts().front(), "viewer says hi");
}

TEST_F(TestBedTest, TheServerCanCloseAStreamMidway)
{
    cMiniPublisher publisher;
    ASSERT_TRUE(publisher.Connect(mUrl, mCerts.CaFile()));
    publisher.Publish(kBedStreamId, kKnownToken);
    ASSERT_TRUE(publisher.Pump([&] { return publisher.Got("start"); }, kBedTimeout));
    ASSERT_TRUE(mServer.Close("_1_astream", SOUP_WEBSOCKET_CLOSE_GOING_AWAY));
    // The flag changes only when the close reaches this side's context, hence the pumping.
    EXPECT_TRUE(publisher.Pump([&] { return publisher.Closed(); }, kBedTimeout));
}

TEST_F(TestBedTest, RestDeleteRemovesABroadcastThatGetThenCannotFind)
{
    cMiniPublisher publisher;
    ASSERT_TRUE(publisher.Connect(mUrl, mCerts.CaFile()));
    publisher.Publish(kBedStreamId, kKnownToken);
    ASSERT_TRUE(publisher.Pump([&] { return publisher.Got("start"); }, kBedTimeout));

    GError* error = nullptr;
    GTlsDatabase* db = g_tls_file_database_new(mCerts.CaFile().c_str(), &error);
    ASSERT_NE(db, nullptr);
    SoupSession* session = soup_session_new_with_options("tls-database", db, nullptr);
    g_object_unref(db);
    // Blocks until the reply is complete. Without a reply from the server the body is null and the
    // status stays 0, which fails the expectations below.
    auto call = [&](const char* method) {
        SoupMessage* msg = soup_message_new(method, RestUrl(kBedStreamId).c_str());
        soup_message_headers_append(soup_message_get_request_headers(msg), "accept", "application/json");
        GBytes* body = soup_session_send_and_read(session, msg, nullptr, nullptr);
        if (body != nullptr)
            g_bytes_unref(body);
        const guint status = soup_message_get_status(msg);
        g_object_unref(msg);
        return status;
    };
    // The same GET before and after shows that the DELETE is what made the broadcast disappear.
    EXPECT_EQ(call(SOUP_METHOD_GET), 200u);
    EXPECT_EQ(call(SOUP_METHOD_DELETE), 200u);
    EXPECT_EQ(call(SOUP_METHOD_GET), 404u);
    g_object_unref(session);

    const auto requests = mServer.RestRequests();
    // Just the three calls above are expected; the publisher's WebSocket request must not be
    // counted among them.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].path, std::string("/WebRTCAppEE/rest/v2/broadcasts/") + kBedStreamId);
    EXPECT_EQ(requests[1].accept, "application/json");
}

} // namespace
