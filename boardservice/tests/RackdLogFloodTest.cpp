// Rackd under a flood of messages it refuses, as fast as the peers can send
// them for 10 s: topics that begin with a subscription and go on with
// terminal escapes, volume documents that are no object, front-panel gains
// that are no JSON, and 64 KiB system-status events of escapes. Each kind of
// refusal reaches the log sink and the console with its first record at
// once and then at most once per 10 s (with a count of those held back),
// never as one record per message; no escape of the peers reaches the
// console raw. Documents that name no preset are refused before they buy
// any console line. The figures of the runs are printed for the report.

#include "RackdProcessFixture.h"

#include "testsupport/SinkRecord.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr auto kFlood = std::chrono::seconds(10);
constexpr auto kRateInterval = std::chrono::seconds(10); // cLogRate::kInterval
const std::string kEscapes = "\x1B[2J\x1B]0;owned\x07";

struct FloodKind
{
    const char* name;
    std::string record; // a part of the kind's own record
    size_t sent = 0;
    size_t records = 0;
};

class RackdLogFloodTest : public cRackdProcessTest
{
protected:
    size_t ConsoleBytes() { return rackd.Stdout().size() + rackd.Stderr().size(); }
};

TEST_F(RackdLogFloodTest, RefusalsOfOneKindAreLoggedOncePerIntervalWithTheirCount)
{
    Options options;
    options.limitedLog = true;
    StartRackd(options);
    ASSERT_FALSE(HasFatalFailure());

    FloodKind kinds[] = {
        {"unhandled topic", "not handled"},
        {"volume not an object", "Volume settings refused"},
        {"gain not JSON", "FpChannelGainDb refused"},
        {"system status not JSON", "HbSysStatusEvent refused"},
    };
    const std::string status(64 * 1024, '\x1B');
    const size_t sinkBefore = sink.Count();
    const size_t consoleBefore = ConsoleBytes();
    const Clock::time_point start = Clock::now();
    Clock::time_point lastRead = start;
    while (Clock::now() - start < kFlood && rackd.Running()) {
        for (int i = 0; i < 100; ++i) {
            kinds[0].sent += peers.appServer.PublishJson("AppVolume" + kEscapes, "{}");
            kinds[1].sent += peers.appServer.PublishJson("AppVolume", "[");
            kinds[2].sent += peers.frontPanel.PublishJson("FpChannelGainDb", "x");
        }
        kinds[3].sent += peers.supervisor.Publish("HbSysStatusEvent", status);
        // Keep the console pipes drained, as a terminal or a log file would.
        if (Clock::now() - lastRead > std::chrono::milliseconds(50)) {
            (void)ConsoleBytes();
            lastRead = Clock::now();
        }
    }
    // What is on its way still counts: the next beat comes after it.
    const size_t beats = peers.supervisor.CountBeats("Rackd");
    ASSERT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") >= beats + 2; }, kTimeout))
        << rackd.Describe();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();

    const std::vector<SinkRecord> records = sink.Records();
    size_t sinkBytes = 0, heldLines = 0;
    for (size_t i = sinkBefore; i < records.size(); ++i) {
        sinkBytes += records[i].raw.size();
        heldLines += records[i].message.find("more lines like the next were held back") != std::string::npos;
        for (FloodKind& k : kinds)
            k.records += records[i].message.find(k.record) != std::string::npos;
    }
    const std::string console = rackd.Stdout() + rackd.Stderr();
    const size_t consoleBytes = console.size() - consoleBefore;
    std::printf("Rackd flood of %.1f s: %zu sink records (%.0f a second, %zu bytes), %zu held-back counts, "
                "console +%zu bytes\n",
                seconds, records.size() - sinkBefore, (records.size() - sinkBefore) / seconds, sinkBytes, heldLines,
                consoleBytes);
    for (const FloodKind& k : kinds)
        std::printf("  %-24s %8zu sent, %6zu records\n", k.name, k.sent, k.records);

    // One record at once and one per interval after it, however many came.
    const size_t most = 2 + static_cast<size_t>(seconds / std::chrono::duration<double>(kRateInterval).count());
    for (const FloodKind& k : kinds) {
        EXPECT_GE(k.records, 1u) << k.name << ": the flood never reached Rackd";
        EXPECT_LE(k.records, most) << k.name;
    }
    EXPECT_LT(consoleBytes, 256u * 1024) << "the console took the flood";
    EXPECT_EQ(console.find("\x1B[2J"), std::string::npos) << "a peer's escape reached the console raw";
    EXPECT_EQ(console.find("\x1B]0;"), std::string::npos) << "a peer's escape reached the console raw";
}

// Garbage presets on the preset and input-matrix topics, as fast as the
// application server's fake sends them for 3 s: documents the preset parse
// refuses (no sections, sections of the wrong type, a count of the wrong
// type), which reset the preset as the parse says, and complete presets
// with empty sections, taken with or without a count. The console grows by
// a few lines whatever the flood (it took one "No EmsetConfig found" line
// and a recall's lines per document). A preset sent after them is taken.
TEST_F(RackdLogFloodTest, GarbagePresetsBuyNoConsoleLines)
{
    constexpr auto kGarbageFlood = std::chrono::seconds(3);
    constexpr size_t kMostConsoleBytes = 4096;
    Options options;
    options.limitedLog = true;
    StartRackd(options);
    ASSERT_FALSE(HasFatalFailure());
    const std::string sections = R"("Clusters":[],"MeterSet":{},"SystemClockSource":{})";
    const std::string garbage[] = {
        "{}",
        "{" + sections + "}",
        R"({"Count":-1,)" + sections + "}",
        R"({"Count":"7",)" + sections + "}",
        R"({"Count":2.5,"Name":{"Preset":"x"}})",
        R"({"Count":7})",
        R"({"Count":7,"Clusters":{},"MeterSet":[],"SystemClockSource":1})",
    };
    const char* const topics[] = {"AppPresetConfiguration", "AppProbeIOMatrixStream-1"};

    const size_t consoleBefore = ConsoleBytes();
    size_t sent = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastRead = start;
    while (Clock::now() - start < kGarbageFlood && rackd.Running()) {
        for (const std::string& g : garbage)
            for (const char* topic : topics)
                sent += peers.appServer.PublishJson(topic, g);
        if (Clock::now() - lastRead > std::chrono::milliseconds(50)) {
            (void)ConsoleBytes();
            lastRead = Clock::now();
        }
    }
    // What is on its way still counts: the next beats come after it.
    const size_t beats = peers.supervisor.CountBeats("Rackd");
    ASSERT_TRUE(WaitUntil(
        [&] {
            (void)ConsoleBytes();
            return peers.supervisor.CountBeats("Rackd") >= beats + 2;
        },
        Millis(60000)))
        << rackd.Describe();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();
    const size_t grown = ConsoleBytes() - consoleBefore;
    std::printf("Rackd: %zu garbage presets in %.1f s: console +%zu bytes (%.0f bytes/s)\n", sent,
                seconds, grown, grown / seconds);
    EXPECT_LE(grown, kMostConsoleBytes) << rackd.Stdout().substr(consoleBefore, 2000);
    EXPECT_GE(Logged("Preset parsing failed so preset is reset to initial state"), 1u)
        << "the refusals reached the log";

    // A preset that names itself is still taken: its count (77) goes out with
    // the meters.
    ASSERT_TRUE(peers.appServer.PublishUntil(
        "AppPresetConfiguration", R"({"Count":77,)" + sections + "}",
        [&] {
            return observer.Count([](const harness::ObservedMessage& m) {
                       return m.Topic() == "MeterData" && m.frames.size() == 7 &&
                              m.frames[6] == std::string("\x4D\0\0\0", 4);
                   }) > 0;
        },
        kTimeout, Millis(500)))
        << rackd.Describe();
}

} // namespace
