// Hostile publishers bound on every endpoint a program subscribes to (they
// learn its subscriptions), for the front panels and the back ends:
//
// - Every connection dropped at once, round after round: each round, every
//   subscription learnt gets a frame one byte over the endpoint's limit
//   (MqSock.h), so every connection the program made ends on a protocol
//   error together and the messaging core makes them all again. After the
//   rounds the program is alive, beats, and takes a valid message from one
//   of those peers: the supervisor's software-upgrade command ends a program
//   that takes it, with status 0; Touchdeck, which takes no such command,
//   shows an installer's message on its system-update page. Each program
//   under the sanitizers: start-up a few seconds, then a round for each
//   connection made again (the core's restore pace, MqSubSocket.h).
//
// - A flood of messages the program refuses, of every kind on every
//   subscription: the first refusal is written at once, and then each kind
//   goes through the log's rate gate (LogRate.h), so the console and the log
//   sink take a bounded number of lines whatever the flood, and a count of
//   those held back follows.
//
// - A message of empty frames that never ends, from a peer bound where the
//   program connects, begun again each time the program connects again
//   after its memory ceiling dropped it (MqHeapCeiling.h): the program
//   beats on throughout. Each drop hands libzmq's I/O thread, which also
//   carries the beats to the monitor, tens of MiB of the message to free.

#include "FpProbeReader.h"

#include "ProgramOnBoardTest.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SinkRecord.h"
#include "testsupport/SocketEvents.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "MqNames.h"
#include "MqSock.h"

#include <gtest/gtest.h>

#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The files of the unit's programs this test runs.
const std::vector<std::string> kProgramFiles = {UNIT_PROGRAM_FILES};

constexpr Millis kStart(60000);
constexpr Millis kRound(30000);

// A front panel crashed within the first seven rounds when the core still
// set options on its connected sockets, the board's service at the 124th:
// the suite runs the short count (each round costs one to two seconds
// under the sanitizers), tools/bench.sh the long one (UNIT_DROP_ROUNDS).
constexpr int kSuiteRounds = 12;

int Rounds()
{
    const char* text = std::getenv("UNIT_DROP_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : kSuiteRounds;
}

// A hostile publisher on one endpoint: an XPUB (it learns what the program
// subscribes there) whose monitor counts the program's connections.
class cHostilePeer
{
public:
    explicit cHostilePeer(std::string endpoint)
        : mEndpoint(std::move(endpoint)), mPub(ZMQ_XPUB), mEvents(mPub.Handle())
    {
        const int on = 1, none = 0;
        zmq_setsockopt(mPub.Handle(), ZMQ_XPUB_VERBOSE, &on, sizeof on);
        zmq_setsockopt(mPub.Handle(), ZMQ_SNDHWM, &none, sizeof none);
        mbReady = mEvents.Ready() && mPub.Bind(mEndpoint);
    }

    bool Ready() const { return mbReady; }
    const std::string& Endpoint() const { return mEndpoint; }

    // Takes the subscriptions and connection events that arrived.
    void Pump()
    {
        for (std::vector<std::string> m; !(m = mPub.Recv(Millis(0))).empty();) {
            if (!m[0].empty() && m[0][0] == 1)
                mTopics.insert(m[0].substr(1));
        }
        mEvents.Pump();
    }
    long Live() const { return mEvents.Live(); }
    long Dropped() const { return mEvents.Dropped(); }
    bool Subscribed() const { return !mTopics.empty(); }

    // To every subscription learnt, one frame one byte over what the
    // program takes from this endpoint: the topic, then filler. Each
    // topic's frame is made once and handed to libzmq without a copy (a
    // round sends tens of megabytes); libzmq lets go of it in its own time.
    void SendOverTheLimit()
    {
        const size_t size = size_t(MqMaxMessageOf(ZMQ_SUB, mEndpoint.c_str())) + 1;
        for (const std::string& topic : mTopics) {
            std::shared_ptr<const std::string>& frame = mFrames[topic];
            if (frame == nullptr) {
                auto made = std::make_shared<std::string>(topic);
                made->resize(std::max(size, topic.size()), 'x');
                frame = made;
            }
            zmq_msg_t msg;
            auto* hold = new std::shared_ptr<const std::string>(frame);
            if (zmq_msg_init_data(&msg, const_cast<char*>(frame->data()), frame->size(), &Release, hold) != 0) {
                delete hold;
                continue;
            }
            if (zmq_msg_send(&msg, mPub.Handle(), ZMQ_DONTWAIT) < 0)
                zmq_msg_close(&msg);
        }
    }
    bool Send(const std::vector<std::string>& frames) { return mPub.Send(frames); }
    // make(topic) to every subscription learnt; the number sent.
    size_t SendToEvery(std::vector<std::string> (*make)(const std::string& topic))
    {
        size_t sent = 0;
        for (const std::string& topic : mTopics)
            sent += mPub.Send(make(topic));
        return sent;
    }
    size_t Topics() const { return mTopics.size(); }

private:
    static void Release(void*, void* hold) { delete static_cast<std::shared_ptr<const std::string>*>(hold); }

    std::string mEndpoint;
    cRawZmqSocket mPub;
    cSocketEvents mEvents; // of mPub
    bool mbReady = false;
    std::set<std::string> mTopics;
    std::map<std::string, std::shared_ptr<const std::string>> mFrames; // by topic
};

// The valid message sent after the rounds, and what shows it was taken.
struct ValidMessage
{
    Where where; // one of the program's endpoints
    std::vector<std::string> frames;
    const char* note; // the probe's note (a front panel), or null: the program ends with status 0
};

// A program of the unit's table (testsupport/UnitProgram.h), with a
// hostile peer on every endpoint it connects to.
struct Program
{
    const UnitProgram* unit;
    ValidMessage valid;
    // The endpoint of the flood of empty frames (one it connects to); none
    // for a program not flooded here.
    Where flood = {};
};

// GoogleTest shows a row by its program's name.
void PrintTo(const Program& p, std::ostream* out)
{
    *out << p.unit->name;
}

const std::vector<std::string> kUpgrade = {mqnames::kTopicHbAppCmd, "{\"Command\":100}"};

std::vector<Program> Programs()
{
    using namespace mqnames;
    const char* main = kMainBoardAddress;
    const char* local = kLocalHostAddress;
    return {
        {&UnitProgramNamed("Rackd"), {Ipc(kHbMonPub), kUpgrade, nullptr}},
        {&UnitProgramNamed("Cardd"), {Tcp(main, kHbMonPubPort), kUpgrade, nullptr}},
        {&UnitProgramNamed("Touchdeck"),
         {Ipc(kSwInstallerPub), {kTopicSiSystemUpdate, "{\"Message\":\"Checking\"}"},
          "cSystemUpdate::slotSetUpdateMessage Checking"}},
        {&UnitProgramNamed("Barview"), {Ipc(kHbMonPub), kUpgrade, nullptr}},
        {&UnitProgramNamed("Codecview"), {Ipc(kHbMonPub), kUpgrade, nullptr}},
        {&UnitProgramNamed("Metaview"), {Ipc(kHbMonPub), kUpgrade, nullptr}, Tcp(local, kDolbyPersonalizationPort)},
    };
}

// The programs flooded with empty frames.
std::vector<Program> Flooded()
{
    std::vector<Program> flooded;
    for (const Program& p : Programs())
        if (!p.flood.Empty())
            flooded.push_back(p);
    return flooded;
}

// The sanitizer's options with its quarantine off: it holds freed memory
// back, and a session freed by libzmq then never shares its address with a
// new one, which hid a fault of the build the unit runs (several endpoints
// of one socket dropped together left one for good). Nothing in a build
// without the sanitizers.
std::string WithoutQuarantine()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string text = options != nullptr ? options : "";
    return "ASAN_OPTIONS=" + text + (text.empty() ? "" : ":") + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

class HostilePeersProcessTest : public cProgramOnBoardTest, public ::testing::WithParamInterface<Program>
{
protected:
    // Every peer with the connections it had at the round's start (at least
    // `live`), and a subscription learnt.
    bool AllConnected(const std::vector<long>& live)
    {
        for (size_t i = 0; i < mPeers.size(); ++i) {
            mPeers[i]->Pump();
            if (mPeers[i]->Live() < live[i] || !mPeers[i]->Subscribed())
                return false;
        }
        return true;
    }
    bool AllDropped(const std::vector<long>& before, const std::vector<long>& live)
    {
        for (size_t i = 0; i < mPeers.size(); ++i) {
            mPeers[i]->Pump();
            if (mPeers[i]->Dropped() - before[i] < live[i])
                return false;
        }
        return true;
    }
    cHostilePeer* PeerAt(const std::string& endpoint)
    {
        for (auto& p : mPeers)
            if (p->Endpoint() == endpoint)
                return p.get();
        return nullptr;
    }

    // Starts the program with a hostile peer on each of its endpoints but
    // `spare` (bound by the test itself) and waits until it beats and every
    // peer has its connection and a subscription.
    void StartWithPeers(const Program& row, const std::vector<std::string>& extraEnv = {},
                        const std::string& spare = "")
    {
        const UnitProgram& p = *row.unit;
        std::vector<std::string> env = p.Env();
        env.insert(env.end(), {"UNIT_FP_PROBE=" + mProbe, WithoutQuarantine()});
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        ASSERT_NO_FATAL_FAILURE(StartBed(p)); // a hostile peer stands at the monitor's publisher
        for (const Where& where : p.connects) {
            if (where.Endpoint() == spare)
                continue;
            mPeers.push_back(std::make_unique<cHostilePeer>(where.Endpoint()));
            ASSERT_TRUE(mPeers.back()->Ready()) << where.Endpoint();
        }
        cProcess::Options options;
        options.env = env;
        ASSERT_TRUE(mProgram.Start(p.Argv(kProgramFiles), options)) << mProgram.StartError();
        ASSERT_TRUE(mHbMon.WaitForBeat(p.beat, kStart)) << mProgram.Describe();
        const std::vector<long> one(mPeers.size(), 1);
        ASSERT_TRUE(WaitUntil([&] { return AllConnected(one); }, kStart)) << mProgram.Describe();
    }

    std::vector<std::unique_ptr<cHostilePeer>> mPeers;
};

TEST_P(HostilePeersProcessTest, SurvivesEveryConnectionDroppedAtOnceRoundAfterRound)
{
    const Program& p = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithPeers(p));
    std::vector<long> live;
    for (auto& peer : mPeers)
        live.push_back(peer->Live());

    const int rounds = Rounds();
    for (int round = 1; round <= rounds; ++round) {
        ASSERT_TRUE(WaitUntil([&] { return AllConnected(live) || !mProgram.Running(); }, kRound))
            << "round " << round << ": not every connection came back\n" << mProgram.Describe();
        std::vector<long> before;
        for (auto& peer : mPeers)
            before.push_back(peer->Dropped());
        // Again while a connection has not dropped: its subscriptions may
        // have been on their way.
        const bool dropped = ResendUntil(
            [&] {
                for (auto& peer : mPeers)
                    peer->SendOverTheLimit();
            },
            [&] { return AllDropped(before, live) || !mProgram.Running(); }, kRound, Millis(500));
        ASSERT_TRUE(mProgram.Running()) << "round " << round << "\n" << mProgram.Describe();
        ASSERT_TRUE(dropped) << "round " << round << ": not every connection dropped\n" << mProgram.Describe();
    }
    ASSERT_TRUE(WaitUntil([&] { return AllConnected(live) || !mProgram.Running(); }, kRound)) << mProgram.Describe();

    const size_t beats = mHbMon.CountBeats(p.unit->beat);
    EXPECT_TRUE(WaitUntil([&] { return mHbMon.CountBeats(p.unit->beat) >= beats + 2 || !mProgram.Running(); }, kRound));
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    cHostilePeer* peer = PeerAt(p.valid.where.Endpoint());
    ASSERT_NE(peer, nullptr) << p.valid.where.Endpoint();
    if (p.valid.note != nullptr) {
        fptest::cFpProbeReader probe(mProgram);
        EXPECT_TRUE(fptest::SendUntilSeen([&] { peer->Send(p.valid.frames); }, fptest::Note(p.valid.note), probe,
                                          kRound))
            << mProgram.Describe();
        return;
    }
    ResendUntil([&] { peer->Send(p.valid.frames); }, [&] { return !mProgram.Running(); }, kRound, Millis(300));
    const auto status = mProgram.WaitExit(kRound);
    ASSERT_TRUE(status) << "the valid message was not taken\n" << mProgram.Describe();
    EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
}

// The refusals a flood can reach: each kind of message below on each
// subscription is refused by at most two call sites of the program.
struct Garbage
{
    const char* what;
    std::vector<std::string> (*make)(const std::string& topic);
};

const Garbage kGarbage[] = {
    {"not JSON", [](const std::string& t) { return std::vector<std::string>{t, "garbage \x1B[2J"}; }},
    {"JSON cut short", [](const std::string& t) { return std::vector<std::string>{t, "{\"Command\":"}; }},
    {"JSON that is no object", [](const std::string& t) { return std::vector<std::string>{t, "[1,2]"}; }},
    {"the topic alone", [](const std::string& t) { return std::vector<std::string>{t}; }},
    {"a frame too many", [](const std::string& t) { return std::vector<std::string>{t, "garbage", "garbage"}; }},
    {"a topic that only begins with a subscription",
     [](const std::string& t) { return std::vector<std::string>{t + "Zq\x1B]0;", "garbage"}; }},
};
constexpr size_t kSitesPerGarbage = 2;
constexpr int kFloodRounds = 300; // of every kind on every subscription
constexpr int kGateIntervalMs = 2000; // the programs' log interval (LogRate.h) in this test
const char* const kHeldBack = "more lines like the next were held back";

// The console lines of a text by their call site's shape: the line's start
// with digits as '#' (the outside text a line shows comes after it). The
// front panels' test probe's own lines are left out, and so are the count
// lines (one at most before each line they count).
std::map<std::string, size_t> Shapes(const std::string& text)
{
    std::map<std::string, size_t> shapes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 8, "FpProbe ") == 0 || line.find(kHeldBack) != std::string::npos)
            continue;
        line.resize(std::min<size_t>(line.size(), 64));
        std::replace_if(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }, '#');
        ++shapes[line];
    }
    return shapes;
}

size_t Lines(const std::map<std::string, size_t>& shapes)
{
    size_t lines = 0;
    for (const auto& shape : shapes)
        lines += shape.second;
    return lines;
}

// The most frequent shapes: what took the console.
std::string MostFrequent(const std::map<std::string, size_t>& shapes)
{
    std::vector<std::pair<size_t, std::string>> sorted;
    for (const auto& [line, n] : shapes)
        sorted.emplace_back(n, line);
    std::sort(sorted.rbegin(), sorted.rend());
    std::string shown;
    for (size_t i = 0; i < sorted.size() && i < 6; ++i)
        shown += "  " + std::to_string(sorted[i].first) + " x " + sorted[i].second + "\n";
    return shown;
}

TEST_P(HostilePeersProcessTest, AFloodOfRefusedMessagesIsLoggedAtTheGatesRate)
{
    using Clock = std::chrono::steady_clock;
    const Program& p = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithPeers(p, {"UNIT_LOG_INTERVAL_MS=" + std::to_string(kGateIntervalMs)}));
    // Every subscription the program makes at start-up, learnt.
    const size_t beats = mHbMon.CountBeats(p.unit->beat);
    ASSERT_TRUE(WaitUntil([&] { return mHbMon.CountBeats(p.unit->beat) >= beats + 2; }, kRound));
    size_t topics = 0;
    for (auto& peer : mPeers) {
        peer->Pump();
        topics += peer->Topics();
    }
    auto console = [&] { return mProgram.Stdout() + mProgram.Stderr(); };

    // One refused message of each kind on each subscription: a line at once.
    const Clock::time_point start = Clock::now();
    const size_t consoleBefore = console().size();
    const size_t sinkBefore = mSink.Count();
    size_t sent = 0;
    for (const Garbage& g : kGarbage)
        for (auto& peer : mPeers)
            sent += peer->SendToEvery(g.make);
    EXPECT_TRUE(WaitUntil([&] { return console().size() > consoleBefore || mSink.Count() > sinkBefore; }, kRound))
        << "no refusal was written\n" << mProgram.Describe();

    // The flood, then more of it until a count of what was held back shows.
    for (int round = 1; round < kFloodRounds; ++round)
        for (const Garbage& g : kGarbage)
            for (auto& peer : mPeers)
                sent += peer->SendToEvery(g.make);
    const bool counted = ResendUntil(
        [&] {
            for (auto& peer : mPeers)
                sent += peer->SendToEvery(kGarbage[0].make);
        },
        [&] {
            return console().find(kHeldBack, consoleBefore) != std::string::npos || !mProgram.Running() ||
                   mSink.Count([](const SinkRecord& r) { return r.message.find(kHeldBack) != std::string::npos; }) > 0;
        },
        kRound, Millis(500));
    const Clock::time_point end = Clock::now();
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    EXPECT_TRUE(counted) << "no count of held-back lines\n" << mProgram.Describe();

    // The gate's rule over the time the refusals took: per kind the first
    // line, then one per interval begun. A call site's gate may be one per
    // topic; each kind of garbage on each topic reaches at most
    // kSitesPerGarbage of them.
    const std::map<std::string, size_t> shapes = Shapes(console().substr(consoleBefore));
    const std::vector<SinkRecord> records = mSink.Records();
    const double seconds = std::chrono::duration<double>(end - start).count();
    const size_t perKind = 2 + size_t(seconds * 1000 / kGateIntervalMs);
    const size_t kinds = topics * std::size(kGarbage) * kSitesPerGarbage;
    std::map<std::string, size_t> bySite;
    size_t sinkBytes = 0;
    for (size_t i = sinkBefore; i < records.size(); ++i) {
        sinkBytes += records[i].raw.size();
        if (records[i].message.find(kHeldBack) != std::string::npos)
            continue;
        const auto parts = SplitSinkMessage(records[i].message);
        ++bySite[parts && parts->hasCallSite ? parts->file + "|" + std::to_string(parts->line) : records[i].message];
    }
    std::printf("%s: %zu messages refused, %zu subscriptions, %.1f s: console %zu lines, log sink %zu records "
                "(%zu bytes) from %zu call sites\n%s",
                p.unit->name, sent, topics, seconds, Lines(shapes), records.size() - sinkBefore, sinkBytes, bySite.size(),
                MostFrequent(shapes).c_str());
    EXPECT_LE(Lines(shapes), kinds * perKind);
    for (const auto& [shape, n] : shapes)
        EXPECT_LE(n, topics * perKind) << shape;
    for (const auto& [site, n] : bySite)
        EXPECT_LE(n, topics * perKind) << site;
}

INSTANTIATE_TEST_SUITE_P(Programs, HostilePeersProcessTest, ::testing::ValuesIn(Programs()),
                         [](const auto& row) { return std::string(row.param.unit->name); });

// The flood of empty frames (the file's header). libzmq keeps every frame
// of the unfinished message (an empty one costs it 64 bytes in 16 KiB
// blocks) until the ceiling drops the connection; then its I/O thread
// frees the blocks, the newest first, and connects again, and the peer
// begins another message. Beats go out every second; the supervisor's
// judgement of them is outside this system, so a loaded machine's gap is
// held to what Rackd's process tests hold it to, and the gap is printed
// beside the program's goal.
class HostilePeersFloodTest : public HostilePeersProcessTest
{
protected:
    static constexpr auto kFloodFor = std::chrono::seconds(12);
    static constexpr Millis kBeatGapBound{4000};
    static constexpr double kBeatGoalS = 2.0;
    // Empty frames written at once: about a mebibyte on the wire.
    static constexpr long kBatch = 1 << 19;

    // Floods for kFloodFor, a new message each time the program connects
    // again; the number of times it dropped the flood.
    int FloodAcrossDrops(cRawZmtpPublisher& peer)
    {
        const auto start = std::chrono::steady_clock::now();
        int drops = 0;
        bool open = peer.SendMore({"Hostile"});
        while (std::chrono::steady_clock::now() - start < kFloodFor) {
            if (open && peer.SendMoreUnending(0, kBatch) == kBatch)
                continue;
            ++drops;
            open = peer.Accept(kRound) && peer.SendMore({"Hostile"});
            if (!open)
                break;
        }
        return drops;
    }
};

TEST_P(HostilePeersFloodTest, BeatsOnWhileItsCeilingDropsAFloodOfEmptyFramesAgainAndAgain)
{
    const Program& p = GetParam();
    const std::string endpoint = p.flood.Endpoint();
    cRawZmtpPublisher peer;
    ASSERT_TRUE(WaitUntil([&] { return peer.Listen(endpoint); }, kStart)) << endpoint;
    ASSERT_NO_FATAL_FAILURE(StartWithPeers(p, {}, endpoint));
    ASSERT_TRUE(peer.Accept(kRound)) << "the program did not connect to " << endpoint << "\n" << mProgram.Describe();

    const auto start = std::chrono::steady_clock::now();
    const int drops = FloodAcrossDrops(peer);
    const Millis gap = mHbMon.LongestBeatGap(p.unit->beat, start, std::chrono::steady_clock::now());
    const size_t logged =
        mSink.Count([](const SinkRecord& r) { return r.message.find("past its ceiling") != std::string::npos; });
    std::printf("%s: flood of empty frames for %lld s, dropped %d times (%zu lines of the memory ceiling); longest "
                "beat gap %.2f s (goal %.0f s)\n",
                p.unit->name, static_cast<long long>(kFloodFor.count()), drops, logged, gap.count() / 1000.0, kBeatGoalS);
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    EXPECT_GE(drops, 1) << "the flood never reached the memory ceiling";
    EXPECT_GE(logged, 1u) << "no drop at the memory ceiling was logged";
    EXPECT_LT(gap.count(), kBeatGapBound.count())
        << "ms without a beat: the program stopped beating under the flood\n" << mProgram.Describe();
}

INSTANTIATE_TEST_SUITE_P(Flooded, HostilePeersFloodTest, ::testing::ValuesIn(Flooded()),
                         [](const auto& row) { return std::string(row.param.unit->name); });

} // namespace
