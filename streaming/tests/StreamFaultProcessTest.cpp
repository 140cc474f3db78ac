// Both publishers against a media server that misbehaves, end to end in the
// sandbox's veth mode: the stand-in server's scripts answer the offer with an
// empty SDP, flood a stream with candidates, stop answering pings, never let
// the data channel open, or (Cardcast, whose REST client removes a
// broadcast) restore a session whose broadcast is slow to go. Each run is
// judged from outside: the exit status, the last "StreamConnStatus" on the
// status socket, the requests the server saw, and the program's memory.
//
// A run stopped by SIGTERM, with SIGTERM coming again and again while the
// program stops (a supervisor or timeout(1) sends it to the process and
// again to its group), still ends with the program's own status.
//
// Cardcast whose file log's lock another process keeps still starts and
// stops in time.
//
// Cardcast runs with fakes of the main board's manager (video off, clock
// locked) and of the card's manager's meter data; whether the meters report
// a valid source decides whether its audio streams start besides the data
// stream.

#include "AnsweringPeer.h"
#include "MediaServerStandIn.h"
#include "ServerCertificates.h"

#include "testbed/GstTestEnv.h"
#include "testbed/PeriodicPublisher.h"
#include "testbed/StreamBed.h"

#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SchedulingLag.h"
#include "testsupport/StopInStart.h"
#include "testsupport/SubRecorder.h"
#include "testsupport/Wait.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "RunRoot.h"

#include <json-glib/json-glib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sched.h>
#include <sstream>
#include <sys/file.h>
#include <tuple>
#include <unistd.h>

using namespace streamtest;
using namespace streampeer;
using namespace testsupport;

namespace {

// Each step's deadline: it only ends a step that never comes. On two loaded
// cores the first video peer of a sanitized Cardcast took more than 30 s.
constexpr Millis kTimeout(60000);
// What a run's peak memory may grow by while it ends under an attack that
// no longer costs it memory: its own end (a sanitized build's leak check
// at exit among it) takes some 60 MB; a program that took what the server
// sent grew by 150 MB a second and more.
constexpr long kEndKb = 128 * 1024;
// A publisher's start (GStreamer, ICE, the handshakes), sanitized, on two
// busy cores.
constexpr Millis kStart(120000);

struct Publisher_t
{
    const char* name;
    const char* program;
    const char* scripted; // the stream a test scripts the server for
    const char* streamId;
    // The card's meters report valid sources: Cardcast starts its audio
    // streams once its data stream's channel is open.
    bool cardSignal = false;
};

void PrintTo(const Publisher_t& publisher, std::ostream* out)
{
    *out << publisher.name;
}

const Publisher_t kAudiocast{"Audiocast", AUDIOCAST_PROGRAM, "_1_astream", "C7_U1_1_astream"};
// Its data stream: the one that starts first, and the one whose data
// channel every other stream waits for.
const Publisher_t kCardcast{"Cardcast", CARDCAST_PROGRAM, "_5_dstream", "C7_U1_5_dstream"};
// One of its four audio streams.
const Publisher_t kCardcastAudio{"CardcastAudio", CARDCAST_PROGRAM, "_1_astream", "C7_U1_1_astream", true};

class cPublisherRun : public cRunRootTest
{
protected:
    void SetUpFor(const Publisher_t& publisher)
    {
        mPublisher = publisher;
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_VETH_SANDBOX();
        std::string error;
        ASSERT_TRUE(StartProcessBed(mRunRoot.Path(), &mCerts, &mServer, &mConfig, &error)) << error;
        if (IsCardcast()) {
            ASSERT_TRUE(mRackd.Start({MqTcpEndpoint(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort)}, Millis(200)));
            mRackd.SetMessages(
                {{mqnames::kTopicHwmStreamingStatus, {R"({"IsVideoEnabled":0,"ClockSignalStatus":1})"}}});
            ASSERT_TRUE(mCardd.Start({MqIpcEndpoint("hwmProbeMeterDataPub-1.ipc")}, Millis(100)));
            ASSERT_TRUE(mStatus.Start(
                {MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kStreamStatusPortBase + 1)},
                {mqnames::kTopicStreamConnStatus}));
        } else {
            ASSERT_TRUE(mStatus.Start(
                {MqIpcEndpoint(mqnames::MeterSetIpcName(mqnames::kWebRtcAppPubPrefix, 1).c_str())},
                {mqnames::kTopicStreamConnStatus}));
        }
    }

    void TearDown() override
    {
        mProgram.Stop(Millis(10000));
        mStatus.Stop();
        mCardd.Stop();
        mRackd.Stop();
        mServer.Stop();
    }

    bool IsCardcast() const { return std::string(mPublisher.program) == CARDCAST_PROGRAM; }

    // cardSignal: the card's meters report valid sources, so Cardcast starts
    // its four audio streams once its data channel is open. asan: options
    // added to AddressSanitizer's.
    void Start(bool cardSignal = false, const std::string& asan = std::string())
    {
        cProcess::Options options;
        if (IsCardcast()) {
            int16_t levels[16];
            std::fill(levels, levels + 16, static_cast<int16_t>(-2000));
            mCardd.SetMessages({CardMeterMessage(levels, levels, 0, cardSignal ? 0xff : 0)});
            options.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card", "UNIT_SIM_CARD_AUDIO=amplitudes=0.5"};
        } else {
            options.env = {"UNIT_SIM=1", "UNIT_SIM_DMA_AUDIO=amplitudes=0.5,0.5"};
        }
        // AddressSanitizer keeps freed memory in quarantine (256 MB): held
        // small, the resident size follows what the program keeps.
        const char* given = getenv("ASAN_OPTIONS");
        options.env.push_back(std::string("ASAN_OPTIONS=") + (given != nullptr ? given : "") +
                              ":quarantine_size_mb=8" + asan);
        options.env.push_back(GstPluginPathEntry());
        options.env.push_back(GstRegistryEntry());
        options.workDir = mRunRoot.Path();
        ASSERT_TRUE(mProgram.Start({mPublisher.program, "-c", mConfig, "-i", "1"}, options))
            << mProgram.StartError();
    }

    // Starts the program with script for the scripted stream and waits
    // for the stream's offer.
    void StartUntilOffer(const StreamScript& script = StreamScript())
    {
        mServer.SetScript(mPublisher.scripted, script);
        Start(mPublisher.cardSignal);
        ASSERT_TRUE(WaitUntil([&] { return Received(mPublisher.scripted, "\"takeConfiguration\""); }, kStart))
            << mProgram.Describe();
    }

    std::optional<ExitStatus> WaitEnd(Millis timeout = kTimeout)
    {
        const auto status = mProgram.WaitExit(timeout);
        if (!status)
            ADD_FAILURE() << mPublisher.name << " still runs\n" << mProgram.Describe();
        return status;
    }

    // A run under attack, watched from the attack's start until the
    // program ended, or until its peak memory grew by more than 512 MB (a
    // program that does not bound itself is left long before it takes the
    // machine's memory), or the deadline.
    struct Watched
    {
        std::optional<ExitStatus> status;
        long startKb = 0;
        long peakKb = 0;
        double seconds = 0;
        double coreShare = 0; // of one core, meanwhile
    };

    Watched WatchUnder(const std::function<bool()>& attack)
    {
        Watched w;
        w.startKb = w.peakKb = StatusKb(mProgram.Pid(), "VmHWM");
        const double startCpu = CpuSeconds(mProgram.Pid());
        double cpu = startCpu;
        const auto start = std::chrono::steady_clock::now();
        if (!attack()) {
            ADD_FAILURE() << "the attack did not start";
            return w;
        }
        WaitUntil(
            [&] {
                w.peakKb = std::max(w.peakKb, StatusKb(mProgram.Pid(), "VmHWM"));
                cpu = std::max(cpu, CpuSeconds(mProgram.Pid()));
                w.status = mProgram.Status();
                return w.status.has_value() || w.peakKb - w.startKb > 512 * 1024;
            },
            kTimeout, Millis(20));
        w.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        w.coreShare = (cpu - startCpu) / w.seconds;
        return w;
    }

    // The texts of every "StreamConnStatus" received, in order.
    std::vector<std::string> ConnStatuses() const
    {
        std::vector<std::string> texts;
        for (const auto& m : mStatus.Messages())
            if (m.frames.size() == 2)
                texts.push_back(m.frames[1]);
        return texts;
    }

    // The status socket's last word says not connected (it may still be on
    // its way when the program has ended).
    bool LastStatusSaysNotConnected()
    {
        return WaitUntil(
            [&] {
                const auto texts = ConnStatuses();
                return !texts.empty() && texts.back().find("\"ConnStatus\":0") != std::string::npos;
            },
            Millis(5000));
    }

    bool EverConnected() const
    {
        for (const std::string& text : ConnStatuses())
            if (text.find("\"ConnStatus\":1") != std::string::npos)
                return true;
        return false;
    }

    // The server received a text of the stream containing `part`.
    bool Received(const std::string& suffix, const std::string& part) const
    {
        const auto stream = mServer.Stream(suffix);
        if (!stream)
            return false;
        for (const std::string& text : stream->texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Standard streams and Cardcast's file log.
    std::string AllOutput()
    {
        std::ifstream file(mRunRoot.Under("/run/shm/logger/Cardcast.log"));
        std::stringstream log;
        log << file.rdbuf();
        return mProgram.Stdout() + mProgram.Stderr() + log.str();
    }

    Publisher_t mPublisher{};
    cServerCertificates mCerts;
    cMediaServerStandIn mServer;
    cPeriodicPublisher mRackd;
    cPeriodicPublisher mCardd;
    cSubRecorder mStatus;
    std::string mConfig;
    cProcess mProgram;
};

class StreamFaultProcessTest : public cPublisherRun, public ::testing::WithParamInterface<Publisher_t>
{
protected:
    void SetUp() override { SetUpFor(GetParam()); }
};

TEST_P(StreamFaultProcessTest, AnAnswerWithAnEmptySdpEndsTheRunWithAFault)
{
    StreamScript script;
    script.answerOffer = false;
    ASSERT_NO_FATAL_FAILURE(StartUntilOffer(script));
    ASSERT_TRUE(mServer.Send(mPublisher.scripted, std::string(R"({"command":"takeConfiguration","streamId":")") +
                                                      mPublisher.streamId + R"(","type":"answer","sdp":""})"));
    const auto status = WaitEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 1) << "a message the protocol does not allow\n"
                                                     << mProgram.Describe();
    // Nothing handed GStreamer's parser the empty text.
    EXPECT_EQ(mProgram.Stderr().find("CRITICAL"), std::string::npos) << mProgram.Stderr();
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

// A hostile server sends candidates without end into a running stream: the
// stream takes a real server's share and ends as a fault, before the flood
// raised the program's peak memory.
TEST_P(StreamFaultProcessTest, ACandidateFloodEndsTheRunWithAFaultBeforeItCostsMemory)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
    const Watched w = WatchUnder([&] { return mServer.FloodCandidates(mPublisher.scripted); });
    // The figures, not a goal: a sanitized build's own bookkeeping is in them.
    printf("%s: peak resident %ld kB before the flood, %ld kB after %.1f s of it (%zu candidates sent), "
           "%.0f %% of a core meanwhile\n",
           mPublisher.name, w.startKb, w.peakKb, w.seconds, mServer.Flooded(), 100.0 * w.coreShare);
    ASSERT_TRUE(w.status.has_value()) << mPublisher.name << " still runs\n" << mProgram.Describe();
    EXPECT_TRUE(w.status->exited && w.status->code == 1) << mProgram.Describe();
    // The program's own line says it counted past its bound; how many the
    // server managed to send before the connection closed depends on how
    // late its thread ran (the negotiation's candidates count as well, so
    // the run may end on the flood's hundredth).
    EXPECT_NE(AllOutput().find("More than 100 candidates"), std::string::npos) << AllOutput();
    EXPECT_LT(w.peakKb - w.startKb, 64 * 1024) << "the flood cost memory";
    EXPECT_EQ(mProgram.Stderr().find("LeakSanitizer"), std::string::npos) << mProgram.Stderr();
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

// The server stops answering pings: the stream ends at the fifth ping
// after the last pong, once its data channel is open.
TEST_P(StreamFaultProcessTest, UnansweredPingsEndTheRunWithAFaultAtTheFifthPing)
{
    StreamScript script;
    script.answerPings = false;
    mServer.SetDefaultScript(script);
    Start(true);
    const auto status = WaitEnd(Millis(120000));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    size_t most = 0;
    for (const auto& stream : mServer.Streams())
        most = std::max(most, static_cast<size_t>(std::count(stream.texts.begin(), stream.texts.end(),
                                                             std::string(R"({"command":"ping"})"))));
    EXPECT_EQ(most, 5u) << "pings of the stream that gave up";
    EXPECT_TRUE(EverConnected());
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

// The server never answers the offer, so no data channel opens. Audiocast's
// monitor gives up after 21 checks (about a minute), a fault. Cardcast's
// data stream carries the readers that learn the card's signal, so its wait
// for a valid signal gives up first (16 checks, 45 s): no fault of a
// stream, status 0 as for a card without signal, but it says that the data
// channel did not open, not that the signal was missing (the card's
// meters report a valid source).
TEST_P(StreamFaultProcessTest, ADataChannelThatNeverOpensEndsTheRun)
{
    StreamScript script;
    script.answerOffer = false;
    mServer.SetDefaultScript(script);
    Start(true);
    const auto status = WaitEnd(Millis(150000));
    ASSERT_TRUE(status.has_value());
    if (IsCardcast()) {
        EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
        EXPECT_NE(AllOutput().find("The data channel did not open after 16 attempts"), std::string::npos)
            << AllOutput();
        EXPECT_EQ(AllOutput().find("Could not get valid signal"), std::string::npos) << AllOutput();
    } else {
        EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
        EXPECT_NE(mProgram.Stderr().find("Data channel not opened after 21 checks"), std::string::npos)
            << mProgram.Stderr();
    }
    EXPECT_FALSE(EverConnected());
    EXPECT_TRUE(LastStatusSaysNotConnected());
    EXPECT_TRUE(WaitUntil([&] { return mServer.AllClosed(); }, kTimeout));
}

// A server that sends one message without end, fragments none of which is
// the last: the message is taken up to its bound (128 KiB), then the stream
// ends as a fault, before the message raised the program's peak memory.
TEST_P(StreamFaultProcessTest, AMessageThatNeverEndsEndsTheRunWithAFaultBeforeItCostsMemory)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
    const Watched w = WatchUnder([&] { return mServer.SendEndlessMessage(mPublisher.scripted); });
    printf("%s: peak resident %ld kB before the message, %ld kB after %.1f s of it (%.1f MB sent), "
           "%.0f %% of a core meanwhile\n",
           mPublisher.name, w.startKb, w.peakKb, w.seconds, double(mServer.WireBytes()) / 1e6, 100.0 * w.coreShare);
    ASSERT_TRUE(w.status.has_value()) << mPublisher.name << " still runs\n" << mProgram.Describe();
    EXPECT_TRUE(w.status->exited && w.status->code == 1) << mProgram.Describe();
    EXPECT_NE(AllOutput().find("Message of more than 131072 bytes from the server"), std::string::npos)
        << AllOutput();
    EXPECT_LT(w.peakKb - w.startKb, kEndKb) << "the message cost memory";
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

// A server that sends without pause, as fast as the program reads, messages
// the program takes and goes on with (pongs): SIGTERM still ends the run in
// order, with status 0.
TEST_P(StreamFaultProcessTest, SigtermEndsTheRunWhileTheServerSendsWithoutPause)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
    ASSERT_TRUE(mServer.FloodWire(mPublisher.scripted, R"({"command":"pong"})"));
    ASSERT_TRUE(WaitUntil([&] { return mServer.WireBytes() > 4u * 1024 * 1024; }, kTimeout))
        << "the flood did not get going\n" << mProgram.Describe();
    // A figure (two seconds measured), not a goal.
    const double floodShare = CoreShare(mProgram.Pid(), 2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    const auto status = WaitEnd();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%s: %.0f %% of a core under the flood, ended %.2f s after SIGTERM (%.1f MB sent)\n", mPublisher.name,
           100.0 * floodShare, seconds, double(mServer.WireBytes()) / 1e6);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

// A server that sends its answer again and again (each one would set
// webrtcbin to work): the second answer ends the stream as a fault.
TEST_P(StreamFaultProcessTest, ARepeatedAnswerEndsTheRunWithAFault)
{
    StreamScript script;
    script.repeatAnswer = true;
    ASSERT_NO_FATAL_FAILURE(StartUntilOffer(script));
    // The server's answers follow the offer on their own.
    const Watched w = WatchUnder([] { return true; });
    printf("%s: ended %.1f s after its offer (%zu answers sent again), %.0f %% of a core meanwhile\n",
           mPublisher.name, w.seconds, mServer.Flooded(), 100.0 * w.coreShare);
    ASSERT_TRUE(w.status.has_value()) << mPublisher.name << " still runs\n" << mProgram.Describe();
    EXPECT_TRUE(w.status->exited && w.status->code == 1) << mProgram.Describe();
    EXPECT_NE(AllOutput().find("Received a second SDP answer"), std::string::npos) << AllOutput();
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

INSTANTIATE_TEST_SUITE_P(Publishers, StreamFaultProcessTest, ::testing::Values(kAudiocast, kCardcast),
                         [](const ::testing::TestParamInfo<Publisher_t>& row) { return row.param.name; });

// Answers that are no answer to the offer. GStreamer's SDP reader takes
// nearly any text, so each is held to the offer; one that has the offer's
// sections but not its ICE credentials webrtcbin refuses; the server's own
// answer with other mids than the offer's webrtcbin takes (its media would
// flow), so only the publisher's check refuses it. The stream ends at once
// with the line for an SDP that does not parse, as a fault.
struct Answer_t
{
    const char* what;
    const char* sdp; // null: made from the offer (foreignMids says how)
    // With sdp null: the stand-in's own answer with its mids renamed, else
    // the offer's own sections without ICE credentials.
    bool foreignMids = false;
};

// The offer's SDP as the server received it; empty before it came.
std::string OfferSdp(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        JsonParser* parser = json_parser_new();
        std::string sdp;
        if (json_parser_load_from_data(parser, text.c_str(), static_cast<gssize>(text.size()), nullptr) &&
            JSON_NODE_HOLDS_OBJECT(json_parser_get_root(parser))) {
            JsonObject* o = json_node_get_object(json_parser_get_root(parser));
            if (g_strcmp0(json_object_get_string_member_with_default(o, "type", ""), "offer") == 0)
                sdp = json_object_get_string_member_with_default(o, "sdp", "");
        }
        g_object_unref(parser);
        if (!sdp.empty())
            return sdp;
    }
    return std::string();
}

// An answer of the offer's sections (kinds, transports, mids) without the
// ICE credentials an answer must carry.
std::string WithoutIceCredentials(const std::string& offer)
{
    std::istringstream lines(offer);
    std::string answer;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("a=ice-", 0) == 0 || line.rfind("a=candidate", 0) == 0 || line == "a=end-of-candidates")
            continue;
        if (line == "a=setup:actpass")
            line = "a=setup:active";
        if (line == "a=sendrecv" || line == "a=sendonly")
            line = "a=recvonly";
        answer += line + "\r\n";
    }
    return answer;
}

void PrintTo(const Answer_t& answer, std::ostream* out)
{
    *out << answer.what;
}

// The answer as the server's JSON text (the SDP's line ends escaped).
std::string AnswerMessage(const std::string& streamId, const std::string& sdp)
{
    std::string escaped;
    for (const char c : sdp)
        escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return R"({"command":"takeConfiguration","streamId":")" + streamId + R"(","type":"answer","sdp":")" + escaped +
           "\"}";
}

class UnusableAnswerProcessTest : public cPublisherRun,
                                  public ::testing::WithParamInterface<std::tuple<Publisher_t, Answer_t>>
{
protected:
    void SetUp() override { SetUpFor(std::get<0>(GetParam())); }
};

TEST_P(UnusableAnswerProcessTest, TheRunEndsAtOnceWithAFault)
{
    const Answer_t& answer = std::get<1>(GetParam());
    StreamScript script;
    script.answerOffer = answer.foreignMids;
    script.foreignMids = answer.foreignMids;
    ASSERT_NO_FATAL_FAILURE(StartUntilOffer(script));
    if (!answer.foreignMids) {
        const std::string sdp = answer.sdp != nullptr
                                    ? answer.sdp
                                    : WithoutIceCredentials(OfferSdp(mServer.Stream(mPublisher.scripted)->texts));
        ASSERT_FALSE(sdp.empty());
        ASSERT_TRUE(mServer.Send(mPublisher.scripted, AnswerMessage(mPublisher.streamId, sdp)));
    }
    // Well before any monitor would give up on the stream.
    const auto status = WaitEnd(Millis(20000));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 1) << mProgram.Describe();
    EXPECT_NE(AllOutput().find("Could not parse SDP string"), std::string::npos) << AllOutput();
    if (mPublisher.cardSignal) {
        // Cardcast's status is its data stream's, which ran: the audio
        // stream's own media never reached the server.
        const auto peer = mServer.Peer(mPublisher.scripted);
        EXPECT_TRUE(peer == nullptr || peer->AudioLevels().buffers == 0) << "the refused stream's audio flowed";
    } else {
        EXPECT_FALSE(EverConnected());
    }
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

std::string AnswerRowName(const ::testing::TestParamInfo<std::tuple<Publisher_t, Answer_t>>& row)
{
    return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).what;
}

// Both publishers offer an audio section and the data channel's.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnusableAnswerProcessTest,
    ::testing::Combine(
        ::testing::Values(kAudiocast, kCardcast),
        ::testing::Values(
            Answer_t{"Garbage", "garbage"}, Answer_t{"VersionAlone", "v=0"},
            Answer_t{"NoMediaSections", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"},
            Answer_t{"SectionsNotOfTheOffer",
                     "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE video0 data1\r\n"
                     "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:video0\r\na=recvonly\r\n"
                     "a=rtpmap:96 H264/90000\r\nm=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
                     "c=IN IP4 0.0.0.0\r\na=mid:data1\r\na=sctp-port:5000\r\n"},
            Answer_t{"RefusedByWebrtcbin", nullptr}, Answer_t{"MidsNotOfTheOffer", nullptr, true})),
    AnswerRowName);

// Cardcast's audio streams take their answers through the same check: an
// answer with other mids ends the run as for its data stream.
INSTANTIATE_TEST_SUITE_P(CardcastAudio, UnusableAnswerProcessTest,
                         ::testing::Combine(::testing::Values(kCardcastAudio),
                                            ::testing::Values(Answer_t{"MidsNotOfTheOffer", nullptr, true})),
                         AnswerRowName);

class StreamStopProcessTest : public cPublisherRun, public ::testing::WithParamInterface<Publisher_t>
{
protected:
    void SetUp() override { SetUpFor(GetParam()); }
};

TEST_P(StreamStopProcessTest, FurtherStopsWhileStoppingLeaveStatusZero)
{
    Start();
    // Connected: what the stop must end. Only the start waits long here.
    ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    // A bounded number, a millisecond apart: LeakSanitizer's check at exit
    // traces the program, which then stops for every signal.
    const size_t sent = 1 + mProgram.SignalWhileRunning(SIGTERM, 300, Millis(1));
    const auto status = mProgram.WaitExit(kTimeout);
    ASSERT_TRUE(status) << mPublisher.name << " still runs after " << sent << " SIGTERMs\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << " after " << sent << " SIGTERMs\n"
                                     << mProgram.Describe();
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

INSTANTIATE_TEST_SUITE_P(Publishers, StreamStopProcessTest, ::testing::Values(kAudiocast, kCardcast),
                         [](const ::testing::TestParamInfo<Publisher_t>& row) { return row.param.name; });

// Another process keeps the lock of Cardcast's file log from before its
// start (anyone who can open the lock file can): Cardcast still says its
// first line, streams, and ends with its own status within the
// supervisor's 5 s of its SIGTERM. The lines it could not write are
// reported once when the lock is first found kept, and counted at the end.
class CardcastLogLockProcessTest : public cPublisherRun
{
protected:
    void SetUp() override { SetUpFor(kCardcast); }
};

TEST_F(CardcastLogLockProcessTest, ALockKeptElsewhereHoldsNeitherTheRunNorItsStopUp)
{
    const std::string folder = mRunRoot.Under("/run/shm/logger");
    ASSERT_EQ(MakeFolderPath(folder, 0755), 0);
    const int holder = open((folder + "/.Cardcast.log.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    // LeakSanitizer's scan at exit is the sanitizer's time, not the stop's
    // (StreamStopProcessTest looks at the leaks of a stop).
    Start(false, ":detect_leaks=0");
    // Its first console line follows its first lines for the file log.
    ASSERT_TRUE(mProgram.WaitForOutput("IP for eth1 is", kStart, cProcess::Stream::Stdout)) << mProgram.Describe();
    ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    cSchedulingLag lag;
    lag.Start();
    const auto status = WaitEnd();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const Millis late = lag.Stop();
    close(holder);
    printf("stop: Cardcast ended %.2f s after SIGTERM, its log's lock kept by another process\n", seconds);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
    if (const std::optional<double> bound = StopBoundS(late)) {
        EXPECT_LT(seconds, *bound) << "beyond the supervisor's deadline\n" << mProgram.Describe();
    }
    const std::string err = mProgram.Stderr();
    const std::string kept = "Cardcast.log cannot take lines (its lock is held by another process)";
    const size_t first = err.find(kept);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(kept, first + 1), std::string::npos) << "reported more than once\n" << err;
    EXPECT_NE(err.find(" lines dropped from the log file "), std::string::npos) << err;
}

// Cardcast after "session_restored": one DELETE of the broadcast, then GETs
// two seconds apart until the server answers 404; five GETs without it
// start a second DELETE, and two such attempts are all. The run ends in
// order (the server asked for it), the status no longer connected.
struct Restore_t
{
    const char* what;
    unsigned deleteStatus;
    unsigned getsBeforeGone;
    std::vector<std::string> methods; // the requests the server sees, in order
    const char* line;                 // what Cardcast says at the end
};

void PrintTo(const Restore_t& restore, std::ostream* out)
{
    *out << restore.what;
}

// A table's test on Cardcast.
template <class Row>
class CardcastTableTest : public cPublisherRun, public ::testing::WithParamInterface<Row>
{
protected:
    void SetUp() override { SetUpFor(kCardcast); }
};

using SessionRestoredProcessTest = CardcastTableTest<Restore_t>;

TEST_P(SessionRestoredProcessTest, TheBroadcastIsDeletedAndWatchedUntilGone)
{
    const Restore_t& c = GetParam();
    mServer.SetDeleteStatus(c.deleteStatus);
    mServer.SetGetsBeforeGone(c.getsBeforeGone);
    ASSERT_NO_FATAL_FAILURE(StartUntilOffer());
    ASSERT_TRUE(mServer.Send(kCardcast.scripted, std::string(R"({"command":"notification","streamId":")") +
                                                     kCardcast.streamId + R"(","definition":"session_restored"})"));
    const auto status = WaitEnd(Millis(60000));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();

    const auto rest = mServer.RestRequests();
    std::vector<std::string> methods;
    for (const auto& r : rest) {
        methods.push_back(r.method);
        EXPECT_EQ(r.path, std::string("/WebRTCAppEE/rest/v2/broadcasts/") + kCardcast.streamId);
        EXPECT_EQ(r.accept, "application/json");
    }
    EXPECT_EQ(methods, c.methods) << mProgram.Stdout();
    // A GET follows the one before it two seconds later at the earliest.
    for (size_t i = 1; i < rest.size(); ++i)
        if (rest[i].method == "GET" && rest[i - 1].method == "GET") {
            EXPECT_GE(rest[i].at - rest[i - 1].at, 1950000) << "GET " << i;
        }
    EXPECT_NE(mProgram.Stdout().find(c.line), std::string::npos) << mProgram.Stdout();
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

const std::vector<std::string> kTwoFullAttempts = {"DELETE", "GET", "GET", "GET", "GET", "GET",
                                                   "DELETE", "GET", "GET", "GET", "GET", "GET"};

INSTANTIATE_TEST_SUITE_P(
    Cardcast, SessionRestoredProcessTest,
    ::testing::Values(
        Restore_t{"GoneAtTheThirdGet", 200, 2, {"DELETE", "GET", "GET", "GET"}, "Received 404 - Not Found"},
        Restore_t{"NeverGone", 200, 1000, kTwoFullAttempts, "Maximum DELETE attempts reached"},
        Restore_t{"DeleteRefused", 500, 0, {"DELETE"}, "Stream DELETE request failed: 500"}),
    [](const ::testing::TestParamInfo<Restore_t>& row) { return row.param.what; });

// Cardcast's REST removal of its broadcast against a server that answers
// without end or never: only a reply's status counts (its body is never
// read) and a request without one within five seconds fails, so the run
// ends in either case, its memory untouched by what the server sends.
struct RestFault_t
{
    const char* what;
    RestReply reply;
    bool restored;     // after "session_restored" (else an "error" with "streamIdInUse")
    int exitCode;
    const char* line;  // what Cardcast says at the end
};

void PrintTo(const RestFault_t& fault, std::ostream* out)
{
    *out << fault.what;
}

using RestFaultProcessTest = CardcastTableTest<RestFault_t>;

TEST_P(RestFaultProcessTest, TheRemovalEndsTheRunWhateverTheServerReplies)
{
    const RestFault_t& c = GetParam();
    mServer.SetRestReply(c.reply);
    ASSERT_NO_FATAL_FAILURE(StartUntilOffer());
    // From a running stream: its own start is not the reply's cost.
    ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
    const std::string trigger =
        c.restored ? std::string(R"({"command":"notification","streamId":")") + kCardcast.streamId +
                         R"(","definition":"session_restored"})"
                   : std::string(R"({"command":"error","streamId":")") + kCardcast.streamId +
                         R"(","definition":"streamIdInUse"})";
    const Watched w = WatchUnder([&] { return mServer.Send(kCardcast.scripted, trigger); });
    printf("Cardcast: %s: ended %.1f s after the server's message, peak resident %ld kB before, %ld kB after "
           "(%zu requests)\n",
           c.what, w.seconds, w.startKb, w.peakKb, mServer.RestRequests().size());
    ASSERT_TRUE(w.status.has_value()) << "Cardcast still runs\n" << mProgram.Describe();
    EXPECT_TRUE(w.status->exited && w.status->code == c.exitCode) << mProgram.Describe();
    EXPECT_NE(mProgram.Stdout().find(c.line), std::string::npos) << mProgram.Stdout();
    EXPECT_LT(w.peakKb - w.startKb, kEndKb) << "the reply cost memory";
    EXPECT_FALSE(mServer.RestRequests().empty());
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Cardcast, RestFaultProcessTest,
    ::testing::Values(
        RestFault_t{"EndlessBodyAfterStreamIdInUse", RestReply::EndlessBody, false, 1,
                    "stream delete request successful"},
        RestFault_t{"EndlessBodyAfterSessionRestored", RestReply::EndlessBody, true, 0, "Received 404 - Not Found"},
        RestFault_t{"NoReplyAfterSessionRestored", RestReply::None, true, 0,
                    "Stream DELETE request failed: 0 (No reply within 5 s)"}),
    [](const ::testing::TestParamInfo<RestFault_t>& row) { return row.param.what; });

// One busy loop per core this process may use, at the lowest priority, for
// as long as the object lives: every core is busy whenever the program
// leaves it (its caches and its wake-ups those of a loaded card), while the
// CPU the program asks for is its own: a stop starved of CPU would measure
// the machine, not the program.
class cCoreLoad
{
public:
    cCoreLoad()
    {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int n = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 2;
        for (int i = 0; i < n; ++i) {
            mLoops.push_back(std::make_unique<cProcess>());
            EXPECT_TRUE(mLoops.back()->Start({"nice", "-n", "19", "sh", "-c", "while :; do :; done"})) << mLoops.back()->StartError();
        }
    }

private:
    std::vector<std::unique_ptr<cProcess>> mLoops; // each killed with its object
};

// Cardcast stopped by SIGTERM on loaded cores, whatever its five streams
// are doing: it must end with its own status 0 before the supervisor kills
// it (5 s). Its own goal is 2 s: what a stop waits for is bounded by the
// program itself (the streams end together, a connection still being made
// is cancelled, a close the server does not answer is given up after
// 200 ms, what a closed connection holds is not released any more), and on
// two loaded cores, sanitized, with the slow unwinder below that makes
// every allocation several times dearer, it takes 0.3-1.3 s (0.4-0.7 s
// mostly), but a busier machine has taken 3.3 s: the goal is a figure each
// run prints, not a bound it is held to. It runs alone (CMakeLists.txt):
// beside another test's sanitized programs on the same two cores (3.2 s
// seen) the figure would measure how they share the CPU. LeakSanitizer's
// scan at exit is off, as in the whole unit's run: a second and more on
// loaded cores, it is the sanitizer's time, not the program's, and the
// leaks of a stop are StreamStopProcessTest's business.
enum class StopPoint {
    AudioStreamsConnecting, // the data stream runs, the audio streams' connections are being made
    ServerHangsInTheirSetUp, // the server answers nothing while the audio streams start
    AllRunning,              // every stream carries its audio or its records
    ServerHangsWhileTheyRun, // every stream runs, then the server answers nothing (no close either)
};

struct Stop_t
{
    const char* what;
    StopPoint point;
};

void PrintTo(const Stop_t& stop, std::ostream* out)
{
    *out << stop.what;
}

using CardcastStopProcessTest = CardcastTableTest<Stop_t>;

constexpr double kStopGoalS = 2.0;

TEST_P(CardcastStopProcessTest, ItEndsWithItsOwnStatusWithinTheSupervisorsLimit)
{
    const Stop_t& c = GetParam();
    const char* audio[] = {"_1_astream", "_2_astream", "_3_astream", "_4_astream"};
    cCoreLoad load;
    Start(true, ":detect_leaks=0");
    switch (c.point) {
    case StopPoint::AudioStreamsConnecting:
        // The first audio stream is connected, its three companions still
        // on their way (TCP, TLS, the opening handshake).
        ASSERT_TRUE(WaitUntil([&] { return mServer.Connections() >= 2; }, kStart)) << mProgram.Describe();
        break;
    case StopPoint::ServerHangsInTheirSetUp:
        // The audio streams start once the data channel told Cardcast of
        // the card's signal, seconds after it opened.
        ASSERT_TRUE(WaitUntil([&] { return EverConnected(); }, kStart)) << mProgram.Describe();
        mServer.Hold();
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::string out = mProgram.Stdout();
                size_t begun = 0;
                for (size_t at = out.find("publish BEGIN APP"); at != std::string::npos;
                     at = out.find("publish BEGIN APP", at + 1))
                    ++begun;
                return begun >= 5;
            },
            kStart))
            << mProgram.Describe();
        break;
    case StopPoint::AllRunning:
    case StopPoint::ServerHangsWhileTheyRun:
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (const char* suffix : audio) {
                    const auto peer = mServer.Peer(suffix);
                    if (peer == nullptr || peer->AudioLevels().buffers == 0)
                        return false;
                }
                return true;
            },
            kStart))
            << mProgram.Describe();
        if (c.point == StopPoint::ServerHangsWhileTheyRun)
            mServer.Hold();
        break;
    }
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(mProgram.Signal(SIGTERM));
    cSchedulingLag lag;
    lag.Start();
    const auto status = mProgram.WaitExit(kTimeout);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const Millis late = lag.Stop();
    mServer.Release();
    printf("stop: Cardcast ended %.2f s after SIGTERM (goal %.0f s; %s, %zu connections)\n", took, kStopGoalS, c.what,
           mServer.Connections());
    ASSERT_TRUE(status.has_value()) << "Cardcast still runs\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << mProgram.Describe();
    if (const std::optional<double> bound = StopBoundS(late)) {
        EXPECT_LT(took, *bound) << "beyond the supervisor's deadline\n" << mProgram.Describe();
    }
    EXPECT_TRUE(LastStatusSaysNotConnected());
}

INSTANTIATE_TEST_SUITE_P(Cardcast, CardcastStopProcessTest,
                         ::testing::Values(Stop_t{"AudioStreamsConnecting", StopPoint::AudioStreamsConnecting},
                                           Stop_t{"ServerHangsInTheirSetUp", StopPoint::ServerHangsInTheirSetUp},
                                           Stop_t{"AllRunning", StopPoint::AllRunning},
                                           Stop_t{"ServerHangsWhileTheyRun", StopPoint::ServerHangsWhileTheyRun}),
                         [](const ::testing::TestParamInfo<Stop_t>& row) { return row.param.what; });

} // namespace
