// The session's hold on what it shares with webrtcbin's threads (its core:
// the handlers and a reference on the element): whatever webrtcbin does
// with an offer it was asked for, replied or dropped as the element stops,
// the core goes once the session and the element are gone.

#include "WebRtcSession.h"
#include "testsupport/Wait.h"

#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class WebRtcSessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
    void SetUp() override { mpContext = g_main_context_new(); }
    void TearDown() override { g_main_context_unref(mpContext); }

    // A session on a webrtcbin of its own pipeline, whose handlers hold a
    // token: the token lives as long as the session's core does.
    struct Peer
    {
        GstElement* pipeline = nullptr;
        GstElement* webrtc = nullptr;
        std::unique_ptr<cWebRtcSession> session;
        std::weak_ptr<int> token;
    };

    // settled: set on the context when the offer (or its failure) arrives.
    Peer MakePeer(bool* settled = nullptr)
    {
        Peer peer;
        peer.pipeline = gst_pipeline_new(nullptr);
        peer.webrtc = GST_ELEMENT(gst_object_ref(gst_element_factory_make("webrtcbin", nullptr)));
        gst_bin_add(GST_BIN(peer.pipeline), peer.webrtc);
        auto token = std::make_shared<int>(0);
        peer.token = token;
        cWebRtcSession::Handlers handlers;
        handlers.onOffer = [token, settled](const std::string&) {
            if (settled != nullptr)
                *settled = true;
        };
        handlers.onOfferFailed = [token, settled] {
            if (settled != nullptr)
                *settled = true;
        };
        peer.session = std::make_unique<cWebRtcSession>(peer.webrtc, mpContext, std::move(handlers));
        gst_element_set_state(peer.pipeline, GST_STATE_PLAYING);
        return peer;
    }

    static void TearDownPeer(Peer& peer)
    {
        gst_element_set_state(peer.pipeline, GST_STATE_NULL);
        peer.session.reset();
        gst_object_unref(peer.webrtc);
        gst_object_unref(peer.pipeline);
    }

    // Runs the context (work posted before a session ended holds its core
    // until then) until done, with a deadline.
    bool RunUntil(const std::function<bool()>& done)
    {
        return testsupport::WaitUntil(
            [&] {
                while (g_main_context_iteration(mpContext, FALSE))
                    ;
                return done();
            },
            testsupport::Millis(10000));
    }

    // The cores of the peers' sessions are all gone (webrtcbin's threads
    // may still be finishing a reply).
    bool AllCoresGone(const std::vector<Peer>& peers)
    {
        return RunUntil([&] {
                for (const Peer& peer : peers)
                    if (!peer.token.expired())
                        return false;
                return true;
            });
    }

    GMainContext* mpContext = nullptr;
};

// webrtcbin asks for an offer and is stopped at once, many times over: some
// offers are answered, some dropped unanswered as the element stops. Each
// session's core (and with it its reference on the element) goes either way.
TEST_F(WebRtcSessionTest, AnOfferDroppedAsWebrtcbinStopsLeavesNothingBehind)
{
    std::vector<Peer> peers;
    for (int i = 0; i < 40; ++i) {
        peers.push_back(MakePeer());
        g_signal_emit_by_name(peers.back().webrtc, "on-negotiation-needed");
        TearDownPeer(peers.back());
    }
    EXPECT_TRUE(AllCoresGone(peers));
}

// An offer webrtcbin answered before the session ends: the core goes too.
TEST_F(WebRtcSessionTest, AnAnsweredOfferLeavesNothingBehind)
{
    bool settled = false;
    std::vector<Peer> peers;
    peers.push_back(MakePeer(&settled));
    g_signal_emit_by_name(peers.back().webrtc, "on-negotiation-needed");
    EXPECT_TRUE(RunUntil([&] { return settled; }));
    TearDownPeer(peers.back());
    EXPECT_TRUE(AllCoresGone(peers));
}

} // namespace
