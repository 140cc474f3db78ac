// Nightly: each back-end program (Loudd, Cardloud, Rackd, Cardd) runs for a
// while in the network sandbox under hostile traffic on every endpoint it
// subscribes to and every endpoint it publishes on:
//   - hostile publishers (XPUB, so they learn the program's subscriptions)
//     send topics that begin with a subscription and go on with bytes that
//     are no UTF-8 and terminal escapes, bodies that are no JSON, nested ten
//     thousand deep, a megabyte long, without a body or with extra frames,
//     and now and then a document over the subscribers' limit;
//   - hostile subscribers subscribe forty topics of 32 KiB each, over the
//     publishers' limit, and reconnect for as long as the run lasts.
// Judged: the program runs on, its resident memory stays flat, its beats
// keep their second, and every record its log sink receives is valid UTF-8
// JSON. The figures are printed for the nightly report.

#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/UnitProgram.h"
#include "testsupport/Wait.h"

#include "MqNames.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunFor = std::chrono::seconds(40);
constexpr auto kWarmUp = std::chrono::seconds(8);
constexpr Millis kTrafficTimeout(20000);

// The files of the unit's programs this test runs.
const std::vector<std::string> kProgramFiles = {UNIT_PROGRAM_FILES};

// The back ends of the unit's table (testsupport/UnitProgram.h): hostile
// publishers where each connects, but the heartbeat monitor's publisher
// (the fake monitor publishes there), hostile subscribers where it binds.
std::vector<UnitProgram> Programs()
{
    return {UnitProgramNamed("Loudd"), UnitProgramNamed("Cardloud"), UnitProgramNamed("Rackd"),
            UnitProgramNamed("Cardd")};
}

// A publisher that learns what its subscribers want and sends them the worst.
class cHostilePublisher
{
public:
    bool Bind(const std::string& endpoint) { return mSock.Bind(endpoint); }

    // Takes the subscriptions that arrived, then sends message number `n`.
    void Step(unsigned n)
    {
        for (std::vector<std::string> m = mSock.Recv(Millis(0)); !m.empty(); m = mSock.Recv(Millis(0))) {
            if (!m[0].empty() && m[0][0] == '\x01')
                mTopics.insert(m[0].substr(1, 127));
        }
        if (mTopics.empty())
            return;
        auto it = mTopics.begin();
        std::advance(it, n % mTopics.size());
        const std::string topic = it->empty() ? "Hostile" : *it;
        const std::string junk = "\xFF\xFE\xC0\xAF\x1B[2J\x1B]0;owned\x07\r\nfake|ERROR|line\xC2\x9B";
        switch (n % 8) {
        case 0: mSock.Send({topic + junk, "{}"}); break;
        case 1: mSock.Send({topic, junk}); break;
        case 2: mSock.Send({topic, std::string(10000, '[')}); break;
        case 3: mSock.Send({topic, R"({"Command":")" + junk + R"(","MeterSet":99999999999,"Value":-1e999})"}); break;
        case 4: mSock.Send({topic}); break;
        case 5: mSock.Send({topic, "{}", junk, std::string(3, '\0')}); break;
        case 6: mSock.Send({topic, "\"" + std::string(1 << 20, 'A') + "\""}); break;
        default:
            // Over the subscribers' limit, once in a while.
            if (n % 64 == 7)
                mSock.Send({topic, std::string(20 << 20, ' ')});
            else
                mSock.Send({topic + std::string(1, char(n)), junk + junk});
            break;
        }
    }

    size_t Subscriptions() const { return mTopics.size(); }

private:
    cRawZmqSocket mSock{ZMQ_XPUB};
    std::set<std::string> mTopics;
};

struct Figures
{
    long rssWarm = 0;
    long rssEnd = 0;
    long rssMax = 0;
    double maxBeatGapS = 0;
    size_t beats = 0;
    size_t records = 0;
    size_t invalidRecords = 0;
    size_t subscriptionsSeen = 0;
};

class HostileTrafficRun : public cRunRootTest, public ::testing::WithParamInterface<UnitProgram>
{
};

bool ValidUtf8Json(const std::string& raw)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(raw.c_str(), raw.size());
    return !doc.HasParseError() && doc.IsObject();
}

TEST_P(HostileTrafficRun, ProgramServesOnWithFlatMemoryBeatsAndValidLogRecords)
{
    UNIT_REQUIRE_SANDBOX();
    const UnitProgram& spec = GetParam();
    cFakeLogSink sink;
    ASSERT_TRUE(sink.Start()) << sink.Error();
    cFakeHbMon monitor;
    cFakeHbMon::Options hb;
    if (spec.MonitorOverTcp())
        hb.tcpAddress = mqnames::kMainBoardAddress;
    ASSERT_TRUE(monitor.Start(hb)) << monitor.Error();
    std::vector<std::unique_ptr<cHostilePublisher>> publishers;
    for (const Where& where : spec.connects) {
        if (where == spec.MonitorPublisher())
            continue;
        publishers.push_back(std::make_unique<cHostilePublisher>());
        // The previous program's peers may still be releasing a fixed port.
        ASSERT_TRUE(WaitUntil([&] { return publishers.back()->Bind(where.Endpoint()); }, Millis(5000)))
            << where.Endpoint();
    }
    cProcess program;
    cProcess::Options options;
    options.env = spec.Env();
    // The sanitizer's quarantine would hold freed memory for a long while:
    // a small one keeps resident memory a measure of what the program keeps.
    options.env.push_back(MeasuredAsanOptions());
    ASSERT_TRUE(program.Start(spec.Argv(kProgramFiles), options)) << program.StartError();
    ASSERT_TRUE(monitor.WaitForBeat(spec.beat, kTrafficTimeout)) << program.Describe();

    std::vector<std::unique_ptr<cRawZmqSocket>> subscribers;
    for (const Where& where : spec.binds) {
        const std::string endpoint = where.Endpoint();
        subscribers.push_back(std::make_unique<cRawZmqSocket>(ZMQ_SUB));
        for (int i = 0; i < 40; ++i) {
            std::string topic(32 * 1024, 'S');
            topic.replace(0, 8, "flood" + std::to_string(100 + i));
            ASSERT_EQ(zmq_setsockopt(subscribers.back()->Handle(), ZMQ_SUBSCRIBE, topic.data(), topic.size()), 0);
        }
        ASSERT_TRUE(subscribers.back()->Connect(endpoint)) << endpoint;
    }

    Figures f;
    const Clock::time_point start = Clock::now();
    unsigned n = 0;
    for (Clock::time_point now = start; now - start < kRunFor && program.Running(); now = Clock::now()) {
        for (auto& p : publishers)
            p->Step(n);
        ++n;
        const long rss = StatusKb(program.Pid(), "VmRSS");
        f.rssMax = std::max(f.rssMax, rss);
        if (f.rssWarm == 0 && now - start >= kWarmUp)
            f.rssWarm = rss;
        f.rssEnd = rss;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the traffic's pace, not a wait
    }
    const Clock::time_point end = Clock::now();
    ASSERT_TRUE(program.Running()) << program.Describe();
    subscribers.clear();

    std::vector<Clock::time_point> beats;
    for (const HbMessage& m : monitor.Messages())
        if (m.IsBeat() && m.hbKey == spec.beat && m.received >= start && m.received <= end)
            beats.push_back(m.received);
    f.beats = beats.size();
    for (size_t i = 1; i < beats.size(); ++i)
        f.maxBeatGapS = std::max(f.maxBeatGapS, std::chrono::duration<double>(beats[i] - beats[i - 1]).count());
    for (const SinkRecord& r : sink.Records()) {
        ++f.records;
        if (!ValidUtf8Json(r.raw))
            ++f.invalidRecords;
    }
    for (auto& p : publishers)
        f.subscriptionsSeen += p->Subscriptions();

    std::printf("%s: %u hostile messages; resident memory %ld kB after the warm-up, %ld kB at the end (max %ld); "
                "%zu beats, longest gap %.2f s; %zu sink records, %zu not valid UTF-8 JSON; %zu subscriptions seen\n",
                spec.name, n, f.rssWarm, f.rssEnd, f.rssMax, f.beats, f.maxBeatGapS, f.records, f.invalidRecords,
                f.subscriptionsSeen);
    EXPECT_GT(f.subscriptionsSeen, 0u) << "no hostile message could reach the program";
    EXPECT_LT(f.rssEnd - f.rssWarm, 16 * 1024) << "resident memory grew";
    EXPECT_GE(f.beats, size_t(std::chrono::duration_cast<std::chrono::seconds>(kRunFor).count() - 3));
    EXPECT_LT(f.maxBeatGapS, 2.0);
    EXPECT_GT(f.records, 0u);
    EXPECT_EQ(f.invalidRecords, 0u);
    const auto status = program.Stop();
    ASSERT_TRUE(status.has_value());
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileTrafficRun, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<UnitProgram>& row) { return std::string(row.param.name); });

} // namespace
