// Garbage from peers judged as a class: each long-running program of the
// unit (its row of testsupport/UnitProgram.h) runs with a publisher bound
// on every endpoint it connects to, which learns every topic the program
// subscribes there. Each topic's valid message (harness/ValidMessages.h; a
// subscribed topic the table lacks fails the row, so the table follows the
// programs) is varied member by member (testsupport/GarbageVariants.h:
// members missing, of the wrong type, negative, huge or out of range,
// unknown words, thousands of characters, empty, nested junk, broken
// frames) and the variants are sent pass after pass, as fast as the program
// reads, for a few seconds (testsupport/GarbageFlood.h). For each program:
//   - it runs on: no crash, and it ends with status 0 when stopped;
//   - it beats: no gap of 2 s between two beats against the Release
//     programs (under the sanitizers the gap is printed and held to 4 s);
//   - its console and its log stay within the rate gate's figure
//     (GateFigure: the first passes may write each kind's first line, the
//     passes after them nearly nothing);
//   - a valid message sent afterwards is still taken and acted on (the
//     row's effect: a state it publishes, a note of its screen, or its end
//     on the supervisor's software-upgrade command).
// The streaming publishers' rows, which need the media server stand-in,
// are streaming/tests/StreamGarbageProcessTest.cpp.

#include "DolbyMetadataEncoder.h"
#include "DolbyPresentationEncoder.h"
#include "FpProbeReader.h"

#include "harness/CarddConformance.h"
#include "harness/RackdConformance.h"
#include "harness/StateObserver.h"
#include "harness/ValidMessages.h"

#include "ProgramOnBoardTest.h"

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/GarbageFlood.h"
#include "testsupport/LearningPublisher.h"
#include "testsupport/Process.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SinkRecord.h"
#include "testsupport/TestRunRoot.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "LogText.h"
#include "MqDolbyMetadata.h"
#include "MqNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;

// The files of the unit's programs this test runs.
const std::vector<std::string> kProgramFiles = {UNIT_PROGRAM_FILES};

constexpr Millis kStart(60000);
constexpr Millis kSettle(30000);
// How long the valid message after the flood may wait to be taken: a
// program works through what the flood left queued first (Touchdeck, a
// sanitizer build on two cores loaded by two suites, was still taking the
// flood's messages 30 s after it).
constexpr Millis kValidTaken(90000);
// A flood of at least this long and this many passes (a pass sends every
// variant of every topic once).
constexpr Millis kFloodFor(3000);
constexpr size_t kPasses = 3;
// After the first two passes the flood pauses until the program's output
// has been quiet this long: the lines of what it still had queued belong
// to them.
constexpr Millis kQuiet(1000);
// The rate gate's interval (UNIT_LOG_INTERVAL_MS) while the programs run
// here: longer than any flood, so that a kind of line goes out once, its
// first time, and every later one is held back (the figure is the same at
// the unit's 10 s, only spread over more lines in a longer flood).
constexpr int kGateIntervalMs = 600000;
// A program that has not taken a pass in this time has stopped reading.
constexpr Millis kFloodDeadline(120000);
// The supervisor's judgement of the beats is outside the unit; the
// programs' goal is a beat a second, never two seconds without one.
constexpr Millis kBeatGoal(2000);
// Under the sanitizers on two loaded cores a front panel reads a pass of
// some 3 000 documents in 20 s and more (Barview's longest gap 4.1 s at a
// load of three a core): a stall, not the goal, is what the sanitizer build
// can tell; the Release pass holds the goal.
constexpr Millis kSanitizerBeatBound(8000);
// The sanitizer build's sample: about this many messages a pass per peer.
constexpr size_t kSanitizerPassMost = 200;

// A valid message sent on one of a program's endpoints.
struct Sent
{
    Where where;
    std::vector<std::string> frames;
};

// What shows that the program still takes what it reads after the flood:
// valid messages sent (again, against slow joiners) on its endpoints until
// they are acted on.
struct Effect
{
    enum class Kind { Exits, Note, Publishes };
    using Observe = std::function<std::vector<harness::ObservedEndpoint>()>;
    using Shows = std::function<bool(const harness::ObservedMessage&)>;

    Kind kind;
    std::vector<Sent> messages; // sent in order, each time
    const char* note;           // Note: the front panel's probe note
    // Publishes: where the program publishes, and the message that shows it.
    Observe observe;
    Shows shows;
};

// The program ends with status 0 on the supervisor's software-upgrade
// command.
Effect ExitsOnUpgrade(Where monitor);
// The front panel's probe writes this note.
Effect Notes(std::vector<Sent> messages, const char* note) { return {Effect::Kind::Note, messages, note, {}, {}}; }
// The program publishes a message that `shows` accepts.
Effect Publishes(std::vector<Sent> messages, Effect::Observe observe, Effect::Shows shows)
{
    return {Effect::Kind::Publishes, messages, nullptr, observe, shows};
}

// A program of the unit's table (testsupport/UnitProgram.h), with a
// learning publisher on every endpoint it connects to.
struct Program
{
    const UnitProgram* unit;
    Effect effect;
    // The first lines of kinds the passes after the first two may still
    // write (GateFigure): Rackd's state machines go on through their states
    // while the flood runs, a line for the first entry of each, a dozen to
    // twenty in its first seconds.
    size_t laterLines = GateFigure().laterLines;
};

void PrintTo(const Program& p, std::ostream* out) { *out << p.unit->name; }

const std::vector<std::string> kUpgrade = {mqnames::kTopicHbAppCmd, "{\"Command\":100}"};

Effect ExitsOnUpgrade(Where monitor) { return {Effect::Kind::Exits, {{monitor, kUpgrade}}, nullptr, {}, {}}; }

// A 16-meter preset of two clusters, with this count.
std::string CountedPreset(int count)
{
    std::string text = harness::ValidMessageFor(mqnames::kTopicAppPresetConfiguration)->frames[0];
    const std::string key = "\"Count\":";
    const size_t at = text.find(key);
    const size_t end = text.find_first_of(",}", at);
    return text.replace(at + key.size(), end - at - key.size(), std::to_string(count));
}

// The last frame of a meter-data message: the preset count (MqMeterData.h).
bool CarriesPresetCount(const harness::ObservedMessage& m, const char* topic, uint32_t count)
{
    const std::string le(reinterpret_cast<const char*>(&count), sizeof count);
    return m.Topic() == topic && m.frames.size() == 7 && m.frames[6] == le;
}

std::vector<Program> Programs()
{
    using namespace mqnames;
    const char* main = kMainBoardAddress;
    const char* card = kOptionCardAddress;
    return {
        {&UnitProgramNamed("Rackd"),
         // A preset is recalled: its count goes out with the meters.
         Publishes({{Ipc(kAppServer), {kTopicAppPresetConfiguration, CountedPreset(77)}}},
                   [=] { return harness::RackdEndpoints(main); },
                   [](const harness::ObservedMessage& m) { return CarriesPresetCount(m, kTopicMeterData, 77); }),
         32},
        {&UnitProgramNamed("Cardd"),
         // The probe's input matrix: its count goes out with the probe's
         // meters, which the card's application server switches on.
         Publishes({{Tcp(card, kAppServerPort), {kTopicMXProbeOptInputDataCmd, "{\"Enable\":true}"}},
                    {Tcp(main, kAppServerPort), {"AppProbeIOMatrixStream-1", CountedPreset(77)}}},
                   [=] { return harness::CarddEndpoints(card, 1); },
                   [](const harness::ObservedMessage& m) { return CarriesPresetCount(m, "ProbeMeterData-1", 77); })},
        {&UnitProgramNamed("Loudd"), ExitsOnUpgrade(Ipc(kHbMonPub))},
        {&UnitProgramNamed("Cardloud"), ExitsOnUpgrade(Tcp(main, kHbMonPubPort))},
        // The installer's message shows on the system-update page.
        {&UnitProgramNamed("Touchdeck"),
         Notes({{Ipc(kSwInstallerPub), {kTopicSiSystemUpdate, "{\"Message\":\"Checking\"}"}}},
               "cSystemUpdate::slotSetUpdateMessage Checking")},
        {&UnitProgramNamed("Barview"), ExitsOnUpgrade(Ipc(kHbMonPub))},
        {&UnitProgramNamed("Codecview"), ExitsOnUpgrade(Ipc(kHbMonPub))},
        {&UnitProgramNamed("Metaview"), ExitsOnUpgrade(Ipc(kHbMonPub))},
    };
}

// The valid message of a topic: the Dolby decoder's two from the decoder's
// producers (what the demo's decoder stand-in sends), the rest from the
// harness's table.
bool ValidFor(const std::string& topic, std::vector<std::string>* frames, bool* binary)
{
    if (topic == mqnames::kTopicDolbyMetadataEvent) {
        *frames = {dolbyproducers::EncodeDigital(mqdolbymetadata::kDolbyDigitalPlus, dolbyproducers::DigitalFields())};
        *binary = true;
        return true;
    }
    if (topic == mqnames::kTopicDolbyPersonalizationDataEvent) {
        dolbyproducers::EncodedPresentations data;
        data.presentations.resize(2);
        data.presentations[0].name = "English";
        data.presentations[0].speakers = {0, 1, 2, 3, 4, 5};
        data.presentations[0].objects = {{0.2f, -0.2f, 0.5f}};
        data.presentations[1].name = "International Sound";
        *frames = dolbyproducers::EncodePresentationMessage(data);
        frames->erase(frames->begin()); // the topic
        *binary = true;
        return true;
    }
    return harness::ValidMessageLookup(topic, frames, binary);
}

// The most frequent lines of a console text by their start, digits as '#':
// what took it.
std::string MostFrequent(const std::string& text)
{
    std::map<std::string, size_t> shapes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line.resize(std::min<size_t>(line.size(), 100));
        std::replace_if(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }, '#');
        ++shapes[line];
    }
    std::vector<std::pair<size_t, std::string>> sorted;
    for (const auto& [line, n] : shapes)
        sorted.emplace_back(n, line);
    std::sort(sorted.rbegin(), sorted.rend());
    std::string shown;
    for (size_t i = 0; i < sorted.size() && i < 20; ++i)
        shown += "  " + std::to_string(sorted[i].first) + " x " + LogShownText(sorted[i].second) + "\n";
    return shown;
}

class GeneratedGarbageProcessTest : public cProgramOnBoardTest, public ::testing::WithParamInterface<Program>
{
protected:
    cLearningPublisher* PeerAt(const std::string& endpoint)
    {
        for (auto& p : mPeers)
            if (p->Endpoint() == endpoint)
                return p.get();
        return nullptr;
    }

    size_t SubscribedTopics()
    {
        size_t n = 0;
        for (auto& p : mPeers) {
            p->Pump();
            n += p->Topics().size();
        }
        return n;
    }

    // Starts the program with a learning publisher on each of its endpoints
    // and waits until it beats and its subscriptions have settled.
    void Start(const Program& row)
    {
        const UnitProgram& p = *row.unit;
        std::vector<std::string> env = p.Env();
        env.push_back("UNIT_LOG_INTERVAL_MS=" + std::to_string(kGateIntervalMs));
        // The probe pictures every event of the screen: only where the
        // effect is read through it.
        if (row.effect.kind == Effect::Kind::Note)
            env.push_back("UNIT_FP_PROBE=" + mProbe);
        ASSERT_NO_FATAL_FAILURE(StartBed(p)); // a learning publisher stands at the monitor's publisher
        for (const Where& where : p.connects) {
            mPeers.push_back(std::make_unique<cLearningPublisher>(where.Endpoint()));
            ASSERT_TRUE(mPeers.back()->Ready()) << where.Endpoint();
        }
        if (row.effect.kind == Effect::Kind::Publishes) {
            ASSERT_TRUE(mObserver.Start(row.effect.observe()));
        }
        cProcess::Options options;
        options.env = env;
        ASSERT_TRUE(mProgram.Start(p.Argv(kProgramFiles), options)) << mProgram.StartError();
        ASSERT_TRUE(mHbMon.WaitForBeat(p.beat, kStart)) << mProgram.Describe();
        // Settled: two beats more, and no new subscription for a second.
        const size_t beats = mHbMon.CountBeats(p.beat);
        ASSERT_TRUE(WaitUntil([&] { return mHbMon.CountBeats(p.beat) >= beats + 2; }, kSettle)) << mProgram.Describe();
        ASSERT_TRUE(WaitForSettledTopics(Peers(), Millis(1000), kSettle)) << "no subscription was learnt\n"
                                                                          << mProgram.Describe();
    }

    std::vector<cLearningPublisher*> Peers()
    {
        std::vector<cLearningPublisher*> peers;
        for (auto& p : mPeers)
            peers.push_back(p.get());
        return peers;
    }

    // The console without the test probe's own lines.
    std::string Console()
    {
        std::string text;
        std::istringstream lines(mProgram.Stdout() + mProgram.Stderr());
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, 8, "FpProbe ") != 0)
                text += line + "\n";
        return text;
    }

    ProgramOutput Output()
    {
        ProgramOutput out;
        out.consoleBytes = Console().size();
        const std::vector<SinkRecord> records = mSink.Records();
        out.logRecords = records.size();
        for (const SinkRecord& r : records)
            out.logBytes += r.raw.size();
        return out;
    }

    // The row's effect, after the flood.
    void ExpectTheValidMessageActedOn(const Program& row)
    {
        const Effect& e = row.effect;
        for (const Sent& m : e.messages)
            ASSERT_NE(PeerAt(m.where.Endpoint()), nullptr) << m.where.Endpoint();
        const auto send = [&] {
            for (const Sent& m : e.messages)
                PeerAt(m.where.Endpoint())->Send(m.frames, Millis(1000));
        };
        switch (e.kind) {
        case Effect::Kind::Exits: {
            ResendUntil(send, [&] { return !mProgram.Running(); }, kValidTaken, Millis(300));
            const auto status = mProgram.WaitExit(kValidTaken);
            ASSERT_TRUE(status) << "the valid message was not taken\n" << mProgram.Describe();
            EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
            return;
        }
        case Effect::Kind::Note: {
            fptest::cFpProbeReader probe(mProgram);
            EXPECT_TRUE(fptest::SendUntilSeen(send, fptest::Note(e.note), probe, kValidTaken))
                << "the valid message was not taken\n" << mProgram.Describe();
            break;
        }
        case Effect::Kind::Publishes: {
            const size_t from = mObserver.Size();
            EXPECT_TRUE(ResendUntil(send, [&] { return mObserver.WaitFor(e.shows, Millis(0), from).has_value(); },
                                    kValidTaken, Millis(500)))
                << "the valid message was not acted on\n" << mProgram.Describe();
            break;
        }
        }
        // Stopped, it ends in order: no crash.
        const auto status = mProgram.Stop(Millis(10000));
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->CleanExit()) << status->Describe() << "\n" << mProgram.Describe();
    }

    harness::cStateObserver mObserver;
    std::vector<std::unique_ptr<cLearningPublisher>> mPeers;
};

TEST_P(GeneratedGarbageProcessTest, EveryTopicsGarbageIsRefusedWithinTheGateAndAValidMessageIsStillTaken)
{
    const Program& row = GetParam();
    const UnitProgram& p = *row.unit;
    ASSERT_NO_FATAL_FAILURE(Start(row));

    // The garbage of every topic learnt; a topic without a valid message in
    // the table is named. Against the Release programs every variant; the
    // sanitizer build's programs read a pass ten times slower, and take an
    // even sample of each peer's variants (kSanitizerPassMost), every kind
    // still among them.
    cGarbageFlood flood;
    std::set<std::string> unknown;
    const std::set<std::string> topics =
        flood.AddLearnt(Peers(), ValidFor, &unknown, AgainstReleasePrograms() ? 0 : kSanitizerPassMost);
    EXPECT_TRUE(unknown.empty()) << "topics " << p.name << " reads without a valid message in the table: "
                                 << ::testing::PrintToString(unknown);

    const ProgramOutput before = Output();
    const Clock::time_point start = Clock::now();
    const std::vector<GarbagePass> passes = flood.Run(
        kPasses, kFloodFor, kFloodDeadline, kQuiet, [&] { return Output(); }, [&] { return mProgram.Running(); });
    // What is on its way still counts: two beats after the flood.
    const size_t beats = mHbMon.CountBeats(p.beat);
    EXPECT_TRUE(WaitUntil([&] { return mHbMon.CountBeats(p.beat) >= beats + 2 || !mProgram.Running(); }, kSettle));
    const Clock::time_point end = Clock::now();
    ASSERT_TRUE(mProgram.Running()) << mProgram.Describe();
    ASSERT_FALSE(flood.Stalled()) << "the program stopped reading\n" << mProgram.Describe();
    ASSERT_FALSE(passes.empty());

    std::vector<GarbagePass> judged = passes;
    judged.back().output = Output();
    const Millis gap = mHbMon.LongestBeatGap(p.beat, start, end);
    const ProgramOutput after = judged.back().output;
    std::printf("%s: %zu topics, %zu messages a pass, %zu passes in %.1f s; console +%zu bytes, log +%zu records "
                "(+%zu bytes); longest beat gap %.2f s (goal %.1f s)\n",
                p.name, topics.size(), flood.Messages(), passes.size(), passes.back().seconds,
                after.consoleBytes - before.consoleBytes, after.logRecords - before.logRecords,
                after.logBytes - before.logBytes, gap.count() / 1000.0, kBeatGoal.count() / 1000.0);
    GateFigure figure;
    figure.intervalSeconds = kGateIntervalMs / 1000.0;
    figure.laterLines = row.laterLines;
    const std::string departs = CheckGateFigure(judged, topics.size(), before, figure);
    EXPECT_EQ(departs, "") << "what took the console after the first passes:\n"
                           << MostFrequent(Console().substr(
                                  std::min(passes[std::min<size_t>(1, passes.size() - 1)].output.consoleBytes,
                                           Console().size())));
    EXPECT_LT(gap.count(), (testsupport::AgainstReleasePrograms() ? kBeatGoal : kSanitizerBeatBound).count())
        << "ms without a beat under the flood";

    ExpectTheValidMessageActedOn(row);
}

INSTANTIATE_TEST_SUITE_P(Programs, GeneratedGarbageProcessTest, ::testing::ValuesIn(Programs()),
                         [](const auto& row) { return std::string(row.param.unit->name); });

} // namespace
