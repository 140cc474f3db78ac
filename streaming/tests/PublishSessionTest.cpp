// The publish session both publishers share, driven directly through a
// program of its own: the server's candidates bounded (100 per stream, 1534
// characters each, a fault past either), an empty answer a fault, the host
// rewrite as each publisher does it, the monitor's verdicts, and the
// end run once, in order, whatever asks for it.

#include "PublishSession.h"
#include "PublisherConfig.h"

#include "testbed/GstTestEnv.h"

#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using testsupport::cRunRootTest;

namespace {

// The main board's publisher: the host replaced whatever its case, a
// rewrite past 1534 characters dropped for the original, empty candidates
// passed on.
constexpr cPublishSession::Policy kMainBoard{
    "sendrecv", false, true, true, cPublishSession::DataChannel::None, true, false, true, false};
// The option card's: the host replaced as written, empty candidates
// dropped, a failed lookup a fault.
constexpr cPublishSession::Policy kOptionCard{
    "sendrecv", false, false, false, cPublishSession::DataChannel::None, false, true, false, true};

// A program that records what the session asks of it.
class cRecordingProgram : public cPublishSession
{
public:
    cRecordingProgram(const cPublishSession::Policy& policy, GMainLoop* loop) : cPublishSession(policy)
    {
        SetLoop(loop);
    }

    using cPublishSession::Bind;
    using cPublishSession::CreateReceiverEntry;
    using cPublishSession::ScheduleMonitor;
    using cPublishSession::SetAnswer;
    using cPublishSession::TakeCandidate;

    bool channelOpen = false;
    MonitorShared counts;
    std::vector<std::string> said; // the hooks called, in order
    int statusSends = 0;
    int monitorCount = 0;

private:
    void OnServerMessage(const std::string&) override {}
    // webrtcbin without media (and an element beside it, so that the launch
    // makes a pipeline): no network, candidates wait for an answer.
    std::string LaunchText() override { return "webrtcbin name=sendrecv identity"; }
    void ConfigureWebrtcbin(GstElement*) override {}
    void BeforeEntryRelease() override { said.push_back("release"); }
    bool ChannelOpen() const override { return channelOpen; }
    MonitorShared& MonitorCounts() override { return counts; }
    void SendConnStatus() override { ++statusSends; }
    void OnChannelOpened() override { said.push_back("open"); }
    void OnChannelLost(bool) override { said.push_back("lost"); }
    void OnChannelText(const std::string&) override {}
    void OnWebSocketClosed(bool) override { said.push_back("closed"); }
    void OnFinishing() override { said.push_back("finishing"); }
    void OnFinished() override { said.push_back("finished"); }

    void SayUrlUnusable() override { said.push_back("url"); }
    void SayHandshakeFailed(const std::string&) override { said.push_back("handshake"); }
    void SayTokenComputed() override {}
    void SayOfferFailed() override {}
    void SayLaunchFailed(const char*) override { said.push_back("launch"); }
    void SayNoWebrtcbin() override { said.push_back("no webrtcbin"); }
    void SayNoDataChannel() override {}
    void SayPipelineError(const std::string&, const char*) override { said.push_back("pipeline error"); }
    void SayEndOfStream() override {}
    void SayCandidateRefused(cRemoteCandidates::Verdict verdict, size_t size) override
    {
        said.push_back(verdict == cRemoteCandidates::Verdict::TooMany ? "too many" : "too long " + std::to_string(size));
    }
    void SayLookupFailed() override { said.push_back("lookup"); }
    void SayRewriteTooLong(size_t) override {}
    void SayAnswerUnusable() override { said.push_back("answer"); }
    void SayAnswerRepeated() override { said.push_back("answer again"); }
    void SayMessageTooLarge(uint64_t) override { said.push_back("too large"); }
    void SayMonitorEnd(const cConnectionMonitor::Result& r) override
    {
        said.push_back("monitor end");
        monitorCount = r.count;
    }
};

class PublishSessionTest : public cRunRootTest
{
protected:
    static void SetUpTestSuite() { streamtest::InitGstForTests(); }

    void SetUp() override
    {
        cRunRootTest::SetUp();
        mpLoop = g_main_loop_new(nullptr, FALSE);
    }

    void TearDown() override { g_main_loop_unref(mpLoop); }

    // A configuration whose host is the dotted address: no lookup.
    void LoadConfig(const std::string& host)
    {
        const std::string path = mRunRoot.Path() + "/conf.json";
        std::ofstream(path) << R"({"CustomerDetails":{"CustomerID":7,"CreatedForProbeID":"U1"},)"
                            << R"("ZorvikStreams":{"Host":")" << host << R"(","Port":5443,)"
                            << R"("WS_AudioStream_Endpoint":"/WebRTCAppEE/websocket","StreamToken":"s3cr3t"}})";
        ASSERT_TRUE(mConfig.Load(path.c_str()));
    }

    std::unique_ptr<cRecordingProgram> Program(const cPublishSession::Policy& policy)
    {
        auto program = std::make_unique<cRecordingProgram>(policy, mpLoop);
        program->Bind(mConfig, "C7_U1_1_astream", mConfig.StreamToken());
        return program;
    }

    // Runs the loop until the session has finished (it quits the loop),
    // at most 20 s.
    bool RunUntilFinished()
    {
        struct Guard
        {
            GMainLoop* loop;
            bool fired;
        } guard{mpLoop, false};
        const guint id = g_timeout_add_seconds(20, [](gpointer data) -> gboolean {
            auto* g = static_cast<Guard*>(data);
            g->fired = true;
            g_main_loop_quit(g->loop);
            return G_SOURCE_REMOVE;
        }, &guard);
        g_main_loop_run(mpLoop);
        if (!guard.fired)
            g_source_remove(id);
        return !guard.fired;
    }

    static std::string Candidate(size_t length)
    {
        std::string text = "candidate:1 1 UDP 2122260223 192.0.2.10 40000 typ host";
        text.resize(length, 'x');
        return text;
    }

    GMainLoop* mpLoop = nullptr;
    cPublisherConfig mConfig;
};

std::string Joined(const std::vector<std::string>& said)
{
    std::string text;
    for (const std::string& s : said)
        text += s + "; ";
    return text;
}

const std::vector<std::string> kEnd{"finishing", "release", "finished"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST_F(PublishSessionTest, TheHundredAndFirstCandidateEndsTheStreamAsAFault)
{
    LoadConfig("192.0.2.10");
    for (const auto* policy : {&kMainBoard, &kOptionCard}) {
        auto program = Program(*policy);
        ASSERT_TRUE(program->CreateReceiverEntry()) << Joined(program->said);
        for (int i = 0; i < 100; ++i)
            program->TakeCandidate(0, Candidate(60));
        EXPECT_TRUE(program->said.empty()) << program->said.front();
        program->TakeCandidate(0, Candidate(60));
        ASSERT_TRUE(RunUntilFinished());
        EXPECT_TRUE(program->Faulted());
        EXPECT_EQ(program->said, Then({"too many"}, kEnd));
    }
}

TEST_F(PublishSessionTest, ACandidateOfMoreThan1534CharactersEndsTheStreamAsAFault)
{
    LoadConfig("192.0.2.10");
    auto program = Program(kMainBoard);
    ASSERT_TRUE(program->CreateReceiverEntry()) << Joined(program->said);
    program->TakeCandidate(0, Candidate(1534));
    EXPECT_TRUE(program->said.empty());
    program->TakeCandidate(0, Candidate(1535));
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_TRUE(program->Faulted());
    EXPECT_EQ(program->said, Then({"too long 1535"}, kEnd));
}

// An empty SDP never reaches GStreamer's parser (which takes it for a
// programming error); an answer with no pipeline to take it is no better.
TEST_F(PublishSessionTest, AnEmptyAnswerOrOneWithoutAPipelineEndsTheStreamAsAFault)
{
    LoadConfig("192.0.2.10");
    const std::string sdp = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
    for (const bool pipeline : {true, false}) {
        auto program = Program(kOptionCard);
        if (pipeline) {
            ASSERT_TRUE(program->CreateReceiverEntry()) << Joined(program->said);
        }
        program->SetAnswer(pipeline ? "" : sdp);
        ASSERT_TRUE(RunUntilFinished()) << pipeline;
        EXPECT_TRUE(program->Faulted()) << pipeline;
        EXPECT_EQ(program->said, Then({"answer"}, kEnd)) << pipeline;
    }
}

TEST_F(PublishSessionTest, CandidatesBeforeThePipelineAreNotCounted)
{
    LoadConfig("192.0.2.10");
    auto program = Program(kOptionCard);
    for (int i = 0; i < 150; ++i)
        program->TakeCandidate(0, Candidate(60));
    ASSERT_TRUE(program->CreateReceiverEntry()) << Joined(program->said);
    for (int i = 0; i < 100; ++i)
        program->TakeCandidate(0, Candidate(60));
    EXPECT_TRUE(program->said.empty());
    EXPECT_FALSE(program->Faulted());
}

// The end runs once, from the loop, and records a fault asked for after
// an orderly end was.
TEST_F(PublishSessionTest, EndFinishesOnceAndKeepsALaterFault)
{
    LoadConfig("192.0.2.10");
    auto program = Program(kMainBoard);
    ASSERT_TRUE(program->CreateReceiverEntry()) << Joined(program->said);
    program->End(false);
    EXPECT_TRUE(program->said.empty()); // not inside the caller's callback
    program->End(false);
    program->End(true);
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_TRUE(program->Faulted());
    EXPECT_EQ(program->said, kEnd);
    program->End(true);
    EXPECT_EQ(program->said, kEnd);
}

TEST_F(PublishSessionTest, AMonitorThatNeverSeesTheDataChannelGivesUpAfterTwentyWaits)
{
    LoadConfig("192.0.2.10");
    auto program = Program(kMainBoard);
    program->ScheduleMonitor(0, 1);
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_TRUE(program->Faulted());
    EXPECT_EQ(program->statusSends, 20); // one a wait
    EXPECT_EQ(program->monitorCount, 21);
    EXPECT_EQ(program->said, Then({"monitor end"}, kEnd));
}

TEST_F(PublishSessionTest, AMonitorWithoutAWebSocketEndsTheStreamAtOnce)
{
    LoadConfig("192.0.2.10");
    auto program = Program(kOptionCard);
    program->channelOpen = true;
    program->ScheduleMonitor(5, 1);
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_TRUE(program->Faulted());
    EXPECT_EQ(program->statusSends, 0);
    EXPECT_EQ(program->said, Then({"monitor end"}, kEnd));
}

struct RewriteCase
{
    const char* what;
    const cPublishSession::Policy* policy;
    std::string candidate;
    std::string host;
    std::optional<std::string> expected;
};

TEST(CandidateRewriteTest, TheHostBecomesTheAddressAsEachPublisherRewritesIt)
{
    const std::string address = "203.0.113.7";
    // 1534 characters whose rewrite is 1540.
    const std::string near = "candidate:1 1 UDP 1 " + std::string(1503, '1') + " media 5000";
    const std::vector<RewriteCase> cases{
        {"every occurrence", &kOptionCard, "c media.example.net 1 media.example.net", "media.example.net",
         "c 203.0.113.7 1 203.0.113.7"},
        {"main board: any case", &kMainBoard, "c MEDIA.Example.NET 1", "media.example.net", "c 203.0.113.7 1"},
        {"option card: as written", &kOptionCard, "c MEDIA.Example.NET 1", "media.example.net",
         "c MEDIA.Example.NET 1"},
        {"no host in it", &kMainBoard, "c 198.51.100.1 1", "media.example.net", "c 198.51.100.1 1"},
        {"main board: an empty one goes on", &kMainBoard, "", "media.example.net", ""},
        {"option card: an empty one is dropped", &kOptionCard, "", "media.example.net", std::nullopt},
        {"main board: past 1534 the original", &kMainBoard, near, "media", near},
        {"option card: past 1534 the rewrite", &kOptionCard, near, "media",
         "candidate:1 1 UDP 1 " + std::string(1503, '1') + " 203.0.113.7 5000"},
    };
    for (const RewriteCase& c : cases) {
        size_t dropped = 0;
        EXPECT_EQ(cPublishSession::Rewritten(c.candidate, c.host, false, address, *c.policy, &dropped), c.expected)
            << c.what;
        EXPECT_EQ(dropped, std::string(c.what) == "main board: past 1534 the original" ? 1540u : 0u) << c.what;
    }
    // A host given as an address is left alone, and so is a failed lookup
    // (the address is then the host itself).
    EXPECT_EQ(cPublishSession::Rewritten("c 192.0.2.10 1", "192.0.2.10", true, "", kOptionCard), "c 192.0.2.10 1");
    EXPECT_EQ(cPublishSession::Rewritten("c media 1", "media", false, "media", kMainBoard), "c media 1");
}

} // namespace
