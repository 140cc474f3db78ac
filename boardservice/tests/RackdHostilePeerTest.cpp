// Peers that try to make Rackd hold what it cannot.
//
// Memory, as a subscriber: whoever binds the option card's address (TCP
// 2000 of 169.254.2.3), where Rackd connects, writes the wire itself and
// sends one message whose frames never end. libzmq keeps every frame of a
// message until its last arrives, before Rackd or its subscriptions see
// any. Frames over the connection's limit (the card's states are documents
// of a few kilobytes) are refused at the first; frames one byte under it
// are kept until the heap passes its ceiling (MqHeapCeiling.h), where the
// connection is dropped. Either way Rackd's peak resident memory stays
// bounded, it beats on, and it hears the same peer again on the connection
// it makes again. What a dropped message held goes back to the system
// within seconds, though libzmq frees it on its own thread, in its own time.
//
// Memory, as a publisher: a peer connected to Rackd's states port (TCP 2000
// of 169.254.2.2) sends distinct subscriptions, which libzmq keeps for as
// long as the connection lasts, or a message that never ends. Either passes
// the connection's budget (MqPeerLedger.h: over TCP the drop watch weighs
// what libzmq read of it, kept or not), and the heap's ceiling stands
// behind it; the connection is dropped, and a subscriber beside it keeps
// its states.
//
// Descriptors: Rackd started under a soft limit below what a crowd at its
// TCP states port makes it hold (it raises its own to the hard one at
// start, MqProcess.h), and more peers there than that soft limit. All come
// from one process, whose share of a publisher is kMqProcessPeers
// (MqPeerLedger.h): that many are served, the others refused and cut as
// they come, and they connect again, over and over. Rackd beats on, what
// it holds does not grow with the crowd's time, and once the crowd leaves
// its descriptors go back and a newcomer gets its states.

#include "RackdProcessFixture.h"

#include "testsupport/ProcessUsage.h"
#include "testsupport/RawZmqSocket.h"
#include "testsupport/RawZmtpPublisher.h"
#include "testsupport/RawZmtpSubscriber.h"

#include "MqHeapCeiling.h"
#include "MqPeerLedger.h"
#include "MqSock.h"

#include <zmq.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;

constexpr size_t kFrameBytes = 8 << 20;
constexpr int kFrames = 6;
// What the attack may add to the peak: far below the 48 MiB it sends.
constexpr long kGrowthBoundKb = 16 * 1024;
// The memory ceiling's headroom in these tests (the unit's is wider),
// settled from Rackd's first sample.
constexpr long kHeadroomMb = 64;
const std::vector<std::string> kCeilingEnv = {"UNIT_MEMORY_HEADROOM_MB=" + std::to_string(kHeadroomMb),
                                              "UNIT_MEMORY_SETTLE_MS=0"};
// What a flood that only the memory ceiling stops may add to the peak, for
// a peer whose pace is not measured: the headroom, what it sends between
// two samples, and the sanitizers' own cost of what is held. Where the
// floods stop when nothing stops them: 512 MiB.
constexpr long kCeilingBoundKb = kHeadroomMb * 1024 + 96 * 1024;
constexpr long kFloodStopKb = 512 * 1024;
// For a flood whose pace is measured (CeilingBoundKb): the ceiling finds it
// at a sample, up to one kMqHeapSampleEvery after the last, and drops it at
// once; what the peer sent within that interval counts, and within 20 ms
// more for the sample coming late and the drop's own time (together at
// most 7 ms measured, with two busy loops on the two cores the test and
// Rackd ran on, or without).
constexpr Millis kSampleSpan = std::chrono::duration_cast<Millis>(kMqHeapSampleEvery) + Millis(20);
// What Rackd's resident memory grows by per byte its peer sent, in quarters:
// the Release programs count their resident memory itself; the sanitizer's
// count what its allocator handed out, which costs its shadow (an eighth)
// and its own bookkeeping of each frame besides (1.18 measured).
constexpr long kReleaseCostQuarters = 4;
constexpr long kSanitizedCostQuarters = 5;
// What the peak may hold beyond what Rackd read of the floods: what it kept
// of those before (up to 8 MiB measured in the sanitizer's build, its
// quarantine of 4 MiB among it).
constexpr long kCeilingSlackKb = 16 * 1024;
// What Rackd may keep of a flood some seconds after the ceiling dropped it:
// a quarter of the headroom the flood filled (the sanitizer keeps some of
// its own bookkeeping of what was freed).
constexpr long kGivenBackBoundKb = kHeadroomMb * 1024 / 4;
// Distinct subscriptions of the longest topic our readers subscribe: each
// costs libzmq kilobytes for as long as the connection lasts (about 80 MiB
// for these, were they all kept).
constexpr int kSubscriptions = 20000;
// What the subscriptions may add to the peak before the budget drops the
// peer: the budget's trie, what libzmq and the kernel buffered meanwhile,
// and the sanitizers' cost of each of the many small blocks (16.3 MiB seen
// once in ten runs on loaded cores); a third of what all would hold.
constexpr long kBudgetGrowthBoundKb = 24 * 1024;

// Asks Rackd for the volume, which it answers with "HwmVolume" on its
// states.
void AskVolume(harness::cRackdPeers& peers)
{
    (void)peers.appServer.PublishJson("AppVolume", R"({"Value":101,"ValueInPrcnt":0,"Mute":false})");
}

// A subscriber that gets "HwmVolume" from Rackd's states port while a
// hostile peer works on the same port: Rackd still serves it.
class cStatesReader
{
public:
    bool Start(const std::string& endpoint)
    {
        return mSub.Subscribe(mqnames::kTopicHwmVolume) && mSub.Connect(endpoint);
    }
    // Asks for the volume until this subscriber gets Rackd's answer.
    bool GetsVolume(harness::cRackdPeers& peers, Millis timeout)
    {
        (void)mSub.Recv(Millis(0));
        return ResendUntil(
            [&] { AskVolume(peers); },
            [&] { return !mSub.Recv(Millis(0)).empty(); }, timeout, Millis(300));
    }

private:
    cRawZmqSocket mSub{ZMQ_SUB};
};

// When a flood sent what: the most it sent within any span of a given
// length, its pace as the memory ceiling's samples see it.
class cFloodPace
{
public:
    void Sent(size_t bytes)
    {
        if (bytes > 0)
            mSends.push_back(Send{std::chrono::steady_clock::now(), bytes});
    }

    // Each write counts whole at its end: a write that began before a span
    // counts in it, one that ends after it does not.
    size_t MostWithin(Millis span) const
    {
        size_t most = 0;
        size_t sum = 0;
        size_t first = 0;
        for (const Send& send : mSends) {
            sum += send.bytes;
            while (send.at - mSends[first].at > span)
                sum -= mSends[first++].bytes;
            most = std::max(most, sum);
        }
        return most;
    }

private:
    struct Send
    {
        std::chrono::steady_clock::time_point at;
        size_t bytes;
    };
    std::vector<Send> mSends;
};

// The most the kernel buffers of one TCP connection, sent and not yet read:
// its send and receive buffers at their largest (net.ipv4.tcp_wmem and
// tcp_rmem, here 4 and 32 MiB), what a peer may have written before a span
// and its reader read within it. 0 when they cannot be read.
long TcpBuffersKb()
{
    long kb = 0;
    for (const char* path : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        long least = 0, initial = 0, most = 0;
        FILE* file = std::fopen(path, "r");
        if (file == nullptr)
            continue;
        if (std::fscanf(file, "%ld %ld %ld", &least, &initial, &most) == 3 && most > 0)
            kb += most / 1024;
        std::fclose(file);
    }
    return kb;
}

// What a flood of that pace that only the memory ceiling stops may add to
// Rackd's peak: the headroom, the most the peer sent within a sample
// interval and its allowance, and what the connection's buffers held
// besides, all at what holding them costs in the programs' build; and the
// slack.
long CeilingBoundKb(const cFloodPace& pace)
{
    const long quarters = AgainstReleasePrograms() ? kReleaseCostQuarters : kSanitizedCostQuarters;
    const long sampleKb = static_cast<long>(pace.MostWithin(kSampleSpan) / 1024);
    return (kHeadroomMb * 1024 + sampleKb + TcpBuffersKb()) * quarters / 4 + kCeilingSlackKb;
}

class RackdHostilePeerTest : public cRackdProcessTest
{
protected:
    // Sends the ping until Rackd says it did not handle it: its subscription
    // to the peer carries messages.
    bool Heard(cRawZmtpPublisher& peer, const std::string& ping)
    {
        const std::string line = "Topic " + ping + " not handled";
        return ResendUntil([&] { (void)peer.Send({ping, "{}"}); }, [&] { return Logged(line) > 0; }, kTimeout,
                           Millis(200));
    }

    // Rackd with `peer` in the option card's place, connected and heard.
    // The ping begins with a row Rackd subscribes on that connection and
    // matches no handler: each arrival is one "not handled" line.
    void StartWithCardPeer(cRawZmtpPublisher& peer, const std::string& ping)
    {
        const std::string endpoint = MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kOptionCardStatesPort);
        // The previous test's peers may still be releasing the fixed port.
        ASSERT_TRUE(WaitUntil([&] { return peer.Listen(endpoint); }, kTimeout)) << endpoint;
        Options options;
        options.optionCard = false; // this peer stands in its place
        options.env = kCeilingEnv;
        options.env.push_back(MeasuredAsanOptions());
        ASSERT_NO_FATAL_FAILURE(StartRackd(options));
        ASSERT_TRUE(peer.Accept(kTimeout)) << rackd.Describe();
        ASSERT_TRUE(Heard(peer, ping + "-0")) << rackd.Describe();
    }

    // Rackd under the tests' memory ceiling, with `reader` getting its states.
    void StartWithStatesReader(cStatesReader& reader)
    {
        Options options;
        options.env = kCeilingEnv;
        options.env.push_back(MeasuredAsanOptions());
        ASSERT_NO_FATAL_FAILURE(StartRackd(options));
        ASSERT_TRUE(reader.Start(StatesTcp()));
        ASSERT_TRUE(reader.GetsVolume(peers, kTimeout)) << rackd.Describe();
    }

    // Rackd with `reader` getting its states and `peer` connected to its
    // states port, the figures before the attack taken.
    void StartWithStatesPeer(cStatesReader& reader, cRawZmtpSubscriber& peer)
    {
        ASSERT_NO_FATAL_FAILURE(StartWithStatesReader(reader));
        MarkBeforeAttack();
        ASSERT_TRUE(peer.Connect(StatesTcp(), kTimeout));
    }

    // Rackd's peak resident size and its beats so far, before an attack.
    void MarkBeforeAttack()
    {
        mPeakBeforeKb = StatusKb(rackd.Pid(), "VmHWM");
        mBeatsBefore = peers.supervisor.CountBeats("Rackd");
    }

    // How far Rackd's peak resident size rose since MarkBeforeAttack, and
    // how far its resident size now stands above that peak.
    long PeakGrowthKb() { return StatusKb(rackd.Pid(), "VmHWM") - mPeakBeforeKb; }
    long ResidentGrowthKb() { return StatusKb(rackd.Pid(), "VmRSS") - mPeakBeforeKb; }

    // After a peer of the states port was dropped: `reader` still gets its
    // states, and Rackd beats on.
    void ExpectStatesKept(cStatesReader& reader)
    {
        const size_t beats = mBeatsBefore;
        EXPECT_TRUE(reader.GetsVolume(peers, kTimeout)) << rackd.Describe();
        EXPECT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") >= beats + 2; }, kTimeout));
        ASSERT_TRUE(rackd.Running()) << rackd.Describe();
    }

    // After the peer's connection was dropped: Rackd connects again, hears
    // the peer, and beats on.
    void ExpectHeardAgain(cRawZmtpPublisher& peer, const std::string& ping)
    {
        const size_t beats = mBeatsBefore;
        ASSERT_TRUE(peer.Accept(kTimeout)) << "Rackd did not connect again\n" << rackd.Describe();
        ASSERT_TRUE(Heard(peer, ping + "-1")) << "the peer is not heard again\n" << rackd.Describe();
        EXPECT_TRUE(WaitUntil([&] { return peers.supervisor.CountBeats("Rackd") >= beats + 2; }, kTimeout));
        ASSERT_TRUE(rackd.Running()) << rackd.Describe();
    }

    // Rackd's resident size comes back within kGivenBackBoundKb of what it
    // was before a flood (`beforeKb`).
    void ExpectGivenBack(long beforeKb)
    {
        long now = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                now = StatusKb(rackd.Pid(), "VmRSS");
                return now - beforeKb < kGivenBackBoundKb;
            },
            kTimeout, Millis(100)))
            << "resident memory " << beforeKb << " kB before the flood, peak " << StatusKb(rackd.Pid(), "VmHWM")
            << " kB, " << now << " kB after " << kTimeout.count() << " ms";
    }

    // Frames one byte under the limit of Rackd's connection to the card:
    // libzmq keeps each as a block of its own.
    static size_t CardFrameUnderLimit()
    {
        const std::string endpoint = MqTcpEndpoint(mqnames::kOptionCardAddress, mqnames::kOptionCardStatesPort);
        return static_cast<size_t>(MqMaxMessageOf(ZMQ_SUB, endpoint.c_str())) - 1;
    }

    // The figures of a flood's bound, for a failure's message.
    static std::string FloodFigures(const cFloodPace& pace)
    {
        return "the peer sent at most " + std::to_string(pace.MostWithin(kSampleSpan) / 1024) + " kB within " +
               std::to_string(kSampleSpan.count()) + " ms, the bound " + std::to_string(CeilingBoundKb(pace)) + " kB";
    }

    long mPeakBeforeKb = 0;
    size_t mBeatsBefore = 0;
};

TEST_F(RackdHostilePeerTest, AMessageOfLargeFramesThatNeverEndsIsRefusedAndThePeerHeardAgain)
{
    cRawZmtpPublisher peer;
    const std::string ping = std::string(mqnames::kTopicMXOptSDIStatus) + "Ping";
    ASSERT_NO_FATAL_FAILURE(StartWithCardPeer(peer, ping));

    MarkBeforeAttack();
    const int taken = peer.SendUnending(ping + "-Open", kFrameBytes, kFrames);
    const long growth = PeakGrowthKb();
    EXPECT_LT(taken, kFrames) << "the connection took every frame";
    EXPECT_LT(growth, kGrowthBoundKb) << "peak resident memory grew by " << growth << " kB";
    ExpectHeardAgain(peer, ping);
}

TEST_F(RackdHostilePeerTest, AMessageOfFramesUnderTheLimitThatNeverEndsIsDroppedAtTheHeapCeiling)
{
    cRawZmtpPublisher peer;
    const std::string ping = std::string(mqnames::kTopicMXOptSDIStatus) + "Ping";
    ASSERT_NO_FATAL_FAILURE(StartWithCardPeer(peer, ping));

    MarkBeforeAttack();
    const size_t frame = CardFrameUnderLimit();
    cFloodPace pace;
    bool dropped = !peer.SendMore({ping + "-Open"});
    while (!dropped && ResidentGrowthKb() < kFloodStopKb) {
        const long sent = peer.SendMoreUnending(frame, 16);
        pace.Sent(static_cast<size_t>(sent) * frame);
        dropped = sent < 16;
    }
    const long growth = PeakGrowthKb();
    printf("Peak resident memory +%ld kB (%s)\n", growth, FloodFigures(pace).c_str());
    EXPECT_TRUE(dropped) << "the connection took frames until the flood stopped";
    EXPECT_LT(growth, CeilingBoundKb(pace)) << "peak resident memory grew by " << growth << " kB";
    ExpectHeardAgain(peer, ping);
}

TEST_F(RackdHostilePeerTest, AMessageOfEmptyFramesDroppedAtTheHeapCeilingGivesItsMemoryBack)
{
    cRawZmtpPublisher peer;
    const std::string ping = std::string(mqnames::kTopicMXOptSDIStatus) + "Ping";
    ASSERT_NO_FATAL_FAILURE(StartWithCardPeer(peer, ping));

    const long before = StatusKb(rackd.Pid(), "VmRSS");
    MarkBeforeAttack();
    // Empty frames: libzmq holds some 32 times their size on the wire, in
    // blocks of a few hundred frames each.
    bool dropped = !peer.SendMore({ping + "-Open"});
    while (!dropped && ResidentGrowthKb() < kFloodStopKb)
        dropped = peer.SendMoreUnending(0, 4096) < 4096;
    ASSERT_TRUE(dropped) << "the connection took frames until the flood stopped";
    ExpectGivenBack(before);
    ExpectHeardAgain(peer, ping);
}

TEST_F(RackdHostilePeerTest, APublisherPeerPastItsSubscriptionBudgetIsDroppedAndOthersKeepTheirStates)
{
    cStatesReader reader;
    cRawZmtpSubscriber peer;
    ASSERT_NO_FATAL_FAILURE(StartWithStatesPeer(reader, peer));
    std::vector<std::string> topics(100, std::string(127, 't'));
    int sent = 0;
    bool dropped = false;
    while (!dropped && sent < kSubscriptions) {
        for (std::string& topic : topics) {
            const std::string serial = std::to_string(sent++);
            topic.replace(0, serial.size(), serial);
        }
        dropped = !peer.Subscribe(topics);
    }
    // What was sent reaches Rackd's publisher in its own time.
    (void)WaitUntil([&] { return !peer.Subscribe({"More"}); }, Millis(5000), Millis(100));
    const long growth = PeakGrowthKb();
    EXPECT_FALSE(peer.IsConnected()) << "the connection took " << sent << " subscriptions";
    EXPECT_LT(growth, kBudgetGrowthBoundKb) << "peak resident memory grew by " << growth << " kB";
    ExpectStatesKept(reader);
}

TEST_F(RackdHostilePeerTest, AMessageThatNeverEndsSentToThePublisherIsDroppedWithinBounds)
{
    cStatesReader reader;
    cRawZmtpSubscriber peer;
    ASSERT_NO_FATAL_FAILURE(StartWithStatesPeer(reader, peer));
    // Frames one byte under the limit: each is a block of its own.
    const size_t frame = static_cast<size_t>(MqMaxMessageOf(ZMQ_XPUB)) - 1;
    bool dropped = false;
    while (!dropped && ResidentGrowthKb() < kFloodStopKb)
        dropped = peer.SendUnending(frame, 1000) < 1000;
    const long growth = PeakGrowthKb();
    EXPECT_TRUE(dropped) << "the connection took frames until the flood stopped";
    EXPECT_LT(growth, kCeilingBoundKb) << "peak resident memory grew by " << growth << " kB";
    ExpectStatesKept(reader);
}

TEST_F(RackdHostilePeerTest, ACrowdFromOneProcessIsServedItsShareAndANewcomerServedOnceItLeaves)
{
    constexpr int kSoftLimit = 256;
    constexpr int kPeers = 300;
    // Under the crowd: a refused connection's descriptor closes once libzmq
    // reads the cut, and its peer connects again 100 ms after it saw the
    // cut, so a peer has about one at a time; twice that leaves room for a
    // loaded I/O thread. The crowd is refused a few thousand times a
    // second: a descriptor kept after each refusal would pass this within
    // its first second.
    constexpr long kCrowdDescriptors = 2 * kPeers;
    // Once the crowd left: Rackd's own connections made again meanwhile.
    constexpr long kDescriptorSlack = 16;
    Options options;
    options.openFiles = kSoftLimit;
    options.openFilesHard = 4096;
    ASSERT_NO_FATAL_FAILURE(StartRackd(options));
    const long before = OpenDescriptors(rackd.Pid());
    std::vector<std::unique_ptr<cRawZmqSocket>> crowd;
    for (int i = 0; i < kPeers; ++i) {
        crowd.push_back(std::make_unique<cRawZmqSocket>(ZMQ_SUB));
        ASSERT_TRUE(crowd.back()->Subscribe(mqnames::kTopicHwmVolume));
        ASSERT_TRUE(crowd.back()->Connect(StatesTcp()));
    }
    const auto start = std::chrono::steady_clock::now();
    long most = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        most = std::max(most, OpenDescriptors(rackd.Pid()));
        std::this_thread::sleep_for(Millis(50));
    }
    EXPECT_LE(most, before + kCrowdDescriptors) << most << " descriptors at most, " << before << " before the crowd";

    // Rackd answers a volume request on every connection it serves: those of
    // the crowd that hear it are what the process's share leaves beside the
    // fixture's observer (on both states endpoints), the same ones all along.
    std::set<size_t> served;
    const auto hear = [&] {
        for (size_t i = 0; i < crowd.size(); ++i) {
            if (!crowd[i]->Recv(Millis(0)).empty())
                served.insert(i);
        }
        return !served.empty();
    };
    const auto ask = [&] { AskVolume(peers); };
    EXPECT_TRUE(ResendUntil(ask, hear, kTimeout, Millis(300))) << "no peer of the crowd served\n" << rackd.Describe();
    // Answers 1.5 s more, so that every one served has heard one.
    const auto more = std::chrono::steady_clock::now() + Millis(1500);
    while (std::chrono::steady_clock::now() < more) {
        ask();
        std::this_thread::sleep_for(Millis(300));
        (void)hear();
    }
    std::printf("%d peers of one process: %zu served, Rackd's descriptors %ld at most (%ld before)\n", kPeers,
                served.size(), most, before);
    EXPECT_LE(served.size(), kMqProcessPeers) << "peers of one process served";
    EXPECT_LT(LongestBeatGap(start), Millis(5000)) << "Rackd stopped beating under the crowd\n" << rackd.Describe();

    crowd.clear();
    long now = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            now = OpenDescriptors(rackd.Pid());
            return now <= before + kDescriptorSlack;
        },
        Millis(5000), Millis(100)))
        << "descriptors " << now << " 5 s after the crowd left, " << before << " before it";
    cRawZmqSocket late(ZMQ_SUB);
    ASSERT_TRUE(late.Subscribe(mqnames::kTopicHwmVolume));
    ASSERT_TRUE(late.Connect(StatesTcp()));
    EXPECT_TRUE(ResendUntil(ask, [&] { return !late.Recv(Millis(0)).empty(); }, kTimeout, Millis(300)))
        << "descriptors " << OpenDescriptors(rackd.Pid()) << " (" << before << " before the peers)\n"
        << rackd.Describe();
    ASSERT_TRUE(rackd.Running()) << rackd.Describe();
}

// A peer that goes on with its flood after every drop: each time Rackd
// connects again, it begins another message that never ends. Slowly, so
// that the memory creeps past the ceiling between two samples, and as fast
// as Rackd reads. Each time the ceiling drops the connection again; Rackd's
// memory stays bounded, it beats on throughout, and once the peer stops it
// hears the peer again and gives the flood's memory back.
struct FloodPace_t
{
    const char* name;
    size_t bytesPerSecond; // 0: as fast as Rackd reads
};

class RackdCeilingFloodTest : public RackdHostilePeerTest, public ::testing::WithParamInterface<FloodPace_t>
{
protected:
    static constexpr auto kFloodFor = std::chrono::seconds(24);

    // Floods the peer's connections for kFloodFor, a new message each time
    // Rackd connects again, noting what it sent in `pace`; the number of
    // drops. Stops early once Rackd grew by kFloodStopKb: nothing dropped
    // the flood.
    int FloodAcrossDrops(cRawZmtpPublisher& peer, const std::string& ping, size_t frame, size_t bytesPerSecond,
                         cFloodPace* pace)
    {
        constexpr long kBatch = 4;
        // Rackd's growth is looked at every few batches (as the other
        // floods do, every 4 MiB of frames under the limit).
        constexpr long kBatchesPerLook = 4;
        const auto start = std::chrono::steady_clock::now();
        int drops = 0;
        bool open = peer.SendMore({ping + "-Open"});
        for (long batches = 0; std::chrono::steady_clock::now() - start < kFloodFor; ++batches) {
            if (batches % kBatchesPerLook == 0 && ResidentGrowthKb() >= kFloodStopKb)
                break;
            const long sent = open ? peer.SendMoreUnending(frame, kBatch) : 0;
            pace->Sent(static_cast<size_t>(sent) * frame);
            if (sent < kBatch) {
                ++drops;
                open = peer.Accept(kTimeout) && peer.SendMore({ping + "-Open"});
                if (!open)
                    break;
            }
            if (bytesPerSecond != 0)
                std::this_thread::sleep_until(start + Millis(1000 * batches * kBatch * frame / bytesPerSecond));
        }
        return drops;
    }
};

TEST_P(RackdCeilingFloodTest, AFloodBegunAgainAfterEveryDropKeepsRackdBoundedAndBeating)
{
    cRawZmtpPublisher peer;
    const std::string ping = std::string(mqnames::kTopicMXOptSDIStatus) + "Ping";
    ASSERT_NO_FATAL_FAILURE(StartWithCardPeer(peer, ping));

    const long before = StatusKb(rackd.Pid(), "VmRSS");
    MarkBeforeAttack();
    const auto start = std::chrono::steady_clock::now();
    cFloodPace pace;
    const int drops = FloodAcrossDrops(peer, ping, CardFrameUnderLimit(), GetParam().bytesPerSecond, &pace);
    const long growth = PeakGrowthKb();
    const Millis gap = LongestBeatGap(start);
    printf("%s: %d drops in %lld s, peak resident memory +%ld kB (%s), longest beat gap %lld ms\n", GetParam().name,
           drops, static_cast<long long>(kFloodFor.count()), growth, FloodFigures(pace).c_str(),
           static_cast<long long>(gap.count()));
    EXPECT_GE(drops, 2) << "the ceiling did not drop the flood again";
    EXPECT_GE(Logged("past its ceiling"), 1u);
    EXPECT_LT(growth, CeilingBoundKb(pace)) << "peak resident memory grew by " << growth << " kB";
    EXPECT_LT(gap, Millis(5000)) << "Rackd stopped beating under the flood";
    // The peer ends its last message's connection (what Rackd holds of it
    // is the flood's too) and is heard on the next.
    ExpectHeardAgain(peer, ping);
    ExpectGivenBack(before);
}

// 8 MiB a second: the ceiling's 64 MiB in about 8 s, under a MiB between
// two samples.
INSTANTIATE_TEST_SUITE_P(Paces, RackdCeilingFloodTest,
                         ::testing::Values(FloodPace_t{"Slow", size_t{8} << 20}, FloodPace_t{"Fast", 0}),
                         [](const ::testing::TestParamInfo<FloodPace_t>& row) { return row.param.name; });

} // namespace
