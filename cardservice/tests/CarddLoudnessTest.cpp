// End to end on the simulated card: a stereo programme is set on the card's
// logic as the logic measures it (each channel's K-weighted 100 ms power on
// the card's scale and its 4x-oversampled true peak, ITU-R BS.1770-4, from
// the loudness tests' stand-in for the logic), the real Cardd reads it block
// by block and publishes it, and the real Cardloud measures it. Its readings
// must agree with libebur128 fed the same PCM, within the tolerances of the
// loudness conformance test: momentary, short-term, integrated and
// programme loudness 0.1 LU, maximum true peak 0.05 dB (plus half a step of
// the record's units). The loudness range is held to libebur128's short-term
// readings, ranged with the engine's percentiles (see NearestRankRange).
//
// The card's block clock is paced by Cardd's reads (one block per tick), so
// every programme block reaches Cardloud exactly once whatever the load.

#include "CardBoardImage.h"
#include "CarddPeers.h"

#include "LoudnessReference.h"
#include "PowerScale.h"
#include "RecordedLoudness.h"
#include "conformance/Ebur128Reference.h"
#include "conformance/LogicStandIn.h"
#include "conformance/TestSignal.h"
#include "harness/CarddConformance.h"
#include "harness/FakePeer.h"
#include "harness/StateObserver.h"
#include "MqEndpoint.h"
#include "MqNames.h"
#include "SimFpgaCard.h"
#include "testsupport/FakeHbMon.h"
#include "testsupport/FakeLogSink.h"
#include "testsupport/Process.h"
#include "testsupport/RunRootTest.h"
#include "testsupport/Sandbox.h"
#include "testsupport/SubRecorder.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

constexpr Millis kLoudnessTimeout(20000);

// The loudness conformance test's agreement with libebur128, and half a
// step of the record's units (tenths of a LU, hundredths of a dB).
constexpr double kLoudnessLu = 0.1 + 0.05;
// The range is the difference of two short-term readings, each within 0.1 LU
// of libebur128's, kept as bins of 0.02 LU; the record's range is cut, not
// rounded.
constexpr double kRangeLu = 2 * 0.1 + 0.02 + 0.1;
constexpr double kTruePeakDb = 0.05 + 0.005;
constexpr double kAbsoluteGate = -70.0;

constexpr size_t kLeadBlocks = 30;  // 3 s of silence before: the longest window
constexpr size_t kTrailBlocks = 40; // 4 s after: the once-a-second readings settle

// Cluster 1 of meter set 1: meters 1 (Left) and 2 (Right), display channels
// 0 and 1, which the main board maps onto logic channels 0 and 1.
const char* kPreset = R"({"Clusters":[
  {"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Programme"}],
 "MeterSet":{
  "1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},
 "SystemClockSource":{"Type":"AES","ConnectorType":"XLR","Pair":1,"InputNo":1,"Cage":0,"Slot":0},
 "Count":2})";

// Whole-programme windows, as the conformance test sets the engine up.
const char* kConfiguration = R"({"ClusterId":1,"LraWindow":10800,"LoudnessStandard":"EBU R128",)"
                             R"("LoudnessWindow":"Momentary","AlarmTolerance":2,"Alarm":"Both",)"
                             R"("ReferenceLevel":-23,"Mode":"Continuous","LoudnessWindowTime":7200,"UserID":3})";

// The loudness conformance test's programme-like material: wandering noise
// at several levels, a tone, pauses, a passage between the absolute and the
// relative gate (-58 dBFS) and one below the absolute gate (-78 dBFS).
cTestSignal Programme()
{
    cTestSignal s(2);
    s.Programme(8, -26.0, 1)
        .Silence(3)
        .Programme(6, -20.0, 2)
        .Programme(5, -58.0, 3)
        .Programme(9, -31.0, 4)
        .Sine(4, -18.0)
        .Silence(2)
        .Programme(7, -24.0, 5)
        .Programme(4, -78.0, 6)
        .Programme(8.5, -28.0, 7);
    return s;
}

struct Reference {
    std::vector<double> momentary; // per block, lead and trail included
    std::vector<double> shortTerm;
    double integrated = NAN;
    double range = NAN; // libebur128's own, from its first full window on
    double maxTruePeakDb = NAN;
    double maxMomentary = -HUGE_VAL;
};

// libebur128 on lead silence, the programme and trailing silence.
Reference Measure(const cTestSignal& programme)
{
    Reference r;
    cEbur128Reference ref({EBUR128_LEFT, EBUR128_RIGHT}, true);
    if (!ref.Ok())
        return r;
    const std::vector<float> silence(cLogicStandIn::kBlockFrames * 2, 0.0f);
    auto add = [&](const float* samples) {
        ref.AddFrames(samples, cLogicStandIn::kBlockFrames);
        r.momentary.push_back(ref.Momentary());
        r.shortTerm.push_back(ref.ShortTerm());
        if (r.momentary.back() > kAbsoluteGate)
            r.maxMomentary = std::max(r.maxMomentary, r.momentary.back());
    };
    for (size_t b = 0; b < kLeadBlocks; ++b)
        add(silence.data());
    for (size_t f = 0; f + cLogicStandIn::kBlockFrames <= programme.Frames(); f += cLogicStandIn::kBlockFrames)
        add(programme.Samples().data() + 2 * f);
    for (size_t b = 0; b < kTrailBlocks; ++b)
        add(silence.data());
    r.integrated = ref.Integrated();
    r.range = ref.LoudnessRange();
    r.maxTruePeakDb = ref.MaxTruePeakDb();
    return r;
}

// The loudness range (EBU Tech 3342) of the short-term readings after blocks
// phase, phase + 10, ... (one a second), as the engine takes it: the
// readings at or above the absolute gate, of those the ones at most 20 LU
// below their power mean, and the spread between the 10th and the 95th
// percentile placed by nearest rank, the reading at the 10 % point from
// below and the one at the 5 % point from above. libebur128 takes the
// readings at index round((n - 1) p) from 0 instead: on a programme of a
// minute, some fifty readings with sparse tails, the two are a reading apart
// at one end or both and differ by up to 2.1 LU on the same readings.
double NearestRankRange(const std::vector<double>& shortTerm, size_t phase)
{
    std::vector<double> readings;
    for (size_t b = phase; b < shortTerm.size(); b += 10) {
        if (shortTerm[b] >= kAbsoluteGate)
            readings.push_back(shortTerm[b]);
    }
    if (readings.empty())
        return 0.0;
    const double gate = PowerMean(readings) - 20.0;
    readings.erase(std::remove_if(readings.begin(), readings.end(), [&](double l) { return l < gate; }),
                   readings.end());
    std::sort(readings.begin(), readings.end());
    const size_t n = readings.size();
    const size_t low = (n * 10 + 99) / 100; // 1-based ranks: ceil(n / 10)
    const size_t high = n + 1 - (n * 5 + 99) / 100;
    return readings[high - 1] - readings[low - 1];
}

// The card logic's blocks of each channel: power on the card's scale and
// true peak, as "queue" inputs of the card model.
std::vector<std::vector<std::string>> CardBlocks(const cTestSignal& programme)
{
    std::vector<LogicBlock_t> channel[2];
    for (int c = 0; c < 2; ++c) {
        cLogicStandIn logic(cPowerScale::Card(), {1.0}, true);
        std::vector<float> mono(programme.Frames());
        for (size_t f = 0; f < mono.size(); ++f)
            mono[f] = programme.Samples()[2 * f + size_t(c)];
        logic.AddFrames(mono.data(), mono.size(), channel[c]);
    }
    std::vector<std::vector<std::string>> inputs;
    for (size_t b = 0; b < channel[0].size() && b < channel[1].size(); ++b) {
        std::vector<std::string> input = {"queue"};
        for (int c = 0; c < 2; ++c)
            input.push_back(std::to_string(c) + ":" + std::to_string(channel[c][b].power) + ":" +
                            std::to_string(channel[c][b].truePeak));
        inputs.push_back(input);
    }
    return inputs;
}

// The first 24 bytes Cardd's raw frame carries for a queued block: the
// peak words of display channels 0 and 1, then their power sums.
std::string RawOf(const std::vector<std::string>& input)
{
    std::string frame(24, '\0');
    for (size_t c = 0; c < 2; ++c) {
        const std::string& lane = input[c + 1];
        const size_t a = lane.find(':'), b = lane.rfind(':');
        const uint64_t power = std::stoull(lane.substr(a + 1, b - a - 1));
        const uint32_t peak = uint32_t(std::stoul(lane.substr(b + 1)));
        for (size_t i = 0; i < 4; ++i)
            frame[4 * c + i] = char(peak >> (8 * i));
        for (size_t i = 0; i < 8; ++i)
            frame[8 + 8 * c + i] = char(power >> (8 * i));
    }
    return frame;
}

struct Matching_t {
    size_t matched = 0;
    double worst = 0.0; // the largest difference of a reading from the earliest block it matches
    size_t lastBlock = 0;
    std::vector<std::string> strays;
};

// Each record must match libebur128's momentary and short-term loudness
// after some block, never an earlier one than the record before: Cardloud
// takes the blocks in order, each once, and publishes its latest readings
// on a timer of its own. Which block a record follows is found from its
// content alone, not from when it arrived: a starved program delays, bunches
// or repeats records by any number of blocks. The record is matched to the
// earliest block in tolerance from the last match on; its true block is
// always among those (it is not earlier than the last record's true block,
// and a match is never later than its true block), so a stray is a reading
// that agrees with no block from there on.
Matching_t MatchReadings(const std::vector<Received_t>& records, const Reference& ref)
{
    Matching_t out;
    size_t j = kLeadBlocks - 1;
    for (const Received_t& r : records) {
        const LoudnessMessage_t m = Decode(r);
        const double momentary = m.Momentary() / 10.0;
        const double shortTerm = m.ShortTerm() / 10.0;
        if (!m.wellFormed || !(momentary > kAbsoluteGate))
            continue;
        size_t k = j;
        double difference = HUGE_VAL;
        for (; k < ref.momentary.size(); ++k) {
            const double dm = std::fabs(momentary - ref.momentary[k]);
            const double ds = ref.shortTerm[k] > kAbsoluteGate ? std::fabs(shortTerm - ref.shortTerm[k]) : 0.0;
            difference = std::max(dm, ds);
            if (difference <= kLoudnessLu)
                break;
        }
        if (k < ref.momentary.size()) {
            j = k;
            ++out.matched;
            out.worst = std::max(out.worst, difference);
        } else
            out.strays.push_back("M " + std::to_string(momentary) + " S " + std::to_string(shortTerm) +
                                 " after block " + std::to_string(j) + " (libebur128 M " +
                                 std::to_string(ref.momentary[j]) + " S " + std::to_string(ref.shortTerm[j]) + ")");
    }
    out.lastBlock = j;
    return out;
}

class CarddLoudnessTest : public cRunRootTest
{
protected:
    void SetUp() override
    {
        cRunRootTest::SetUp();
        if (HasFatalFailure())
            return;
        UNIT_REQUIRE_SANDBOX();
        ASSERT_TRUE(mPeers.Start()) << mPeers.Error();
        ASSERT_TRUE(mBoard.Create(R"({"board": "card", "devices": [
            {"node": "/dev/mem", "model": "zynq-card", "config": {"clock": "reader"}}]})"))
            << mBoard.Error();
        ASSERT_TRUE(mObserver.Start(harness::CarddEndpoints(mqnames::kOptionCardAddress, 1)));
        ASSERT_TRUE(mData.Start({MqIpcEndpoint("ProbeLc1LoudnessDataPub-m1c1.ipc")}, {mqnames::kTopicLoudnessData}));
        ASSERT_TRUE(mState.Start({MqIpcEndpoint("ProbeLc1LoudnessStatePub-m1c1.ipc")}, {""}));
        cProcess::Options card;
        card.env = {"UNIT_SIM=1", "UNIT_SIM_BOARD=card"};
        ASSERT_TRUE(mCardd.Start({CARDD_PROGRAM, "-i", "unitcard0"}, card)) << mCardd.StartError();
        ASSERT_TRUE(mCardloud.Start({CARDLOUD_PROGRAM, "-m", "1", "-c", "1"})) << mCardloud.StartError();
        ASSERT_TRUE(mSupervisor.WaitForBeat("Cardd", kLoudnessTimeout)) << mCardd.Describe();
        ASSERT_TRUE(mSupervisor.WaitForBeat("Cardloud1", kLoudnessTimeout)) << mCardloud.Describe();
    }
    void TearDown() override
    {
        mCardloud.Stop();
        mCardd.Stop();
        mObserver.Stop();
        for (const std::string& d : mObserver.Departures())
            ADD_FAILURE() << d;
    }

    SimFpgaCardState_t& Logic()
    {
        return *static_cast<SimFpgaCardState_t*>(mBoard.Sim().Image().State(mBoard.Slot()));
    }
    uint64_t Blocks()
    {
        cBoardImage::cLock lock(mBoard.Sim().Image());
        return Logic().blocks;
    }
    uint32_t Queued()
    {
        cBoardImage::cLock lock(mBoard.Sim().Image());
        return Logic().queueCount;
    }
    bool HasState(const std::string& topic, const std::string& contains, size_t from)
    {
        return mState
            .WaitFor(
                [&](const Received_t& r) {
                    return r.Topic() == topic && r.frames.size() == 2 &&
                           r.frames[1].find(contains) != std::string::npos;
                },
                Millis(0), from)
            .has_value();
    }
    // What Cardd's raw frames carried, in order (see RawOf).
    std::vector<std::string> RawFrames() const
    {
        std::vector<std::string> out;
        for (const harness::ObservedMessage& m : mObserver.Messages())
            if (m.Topic() == "ProbeLuRawData-1" && m.frames.size() == 4)
                out.push_back(m.frames[1].substr(0, 8) + m.frames[2].substr(0, 16));
        return out;
    }
    // Raw loudness of Cardd with display channel 0's power sum.
    bool RawCarries(uint64_t power)
    {
        return mObserver.Count([&](const harness::ObservedMessage& m) {
                   if (m.Topic() != "ProbeLuRawData-1" || m.frames.size() != 4 || m.frames[2].size() != 128)
                       return false;
                   uint64_t v = 0;
                   for (int i = 0; i < 8; ++i)
                       v |= uint64_t(uint8_t(m.frames[2][size_t(i)])) << (8 * i);
                   return v == power;
               }) > 0;
    }

    // Both programs measuring cluster 1 with whole-programme windows, Cardd
    // passing logic channels 0 and 1 on as display channels 0 and 1.
    void SetUpMeasurement()
    {
        ASSERT_TRUE(mCardApp.PublishUntil(mqnames::kTopicMXProbeOptInputDataCmd, R"({"Enable":true})",
                                          [&] { return mData.Size() > 0; }, kLoudnessTimeout, Millis(300)))
            << mCardloud.Describe();
        ASSERT_TRUE(mAppServer.PublishUntil(
            "AppProbeIOMatrixStream-1", kPreset,
            [&] {
                return mCardd.WaitForOutput("Got ProbeIO Matrix", Millis(0)) &&
                       mData.Count([](const Received_t& r) { return Decode(r).Command() == 3; }) > 0;
            },
            kLoudnessTimeout, Millis(1500)))
            << mCardloud.Describe() << mCardd.Describe();
        const size_t states = mState.Size();
        ASSERT_TRUE(mAppServer.PublishUntil(
            "AppProbeSetLuConf-1", kConfiguration,
            [&] { return HasState("IOMXHwmSetLoudnessConfiguration_1", "\"LraWindow\":10800", states); },
            kLoudnessTimeout, Millis(1500)));
        ASSERT_TRUE(WaitUntil([&] { return HasState("IOMXHwmLoudnessCmd_1", R"("Command":"Start")", states); },
                              kLoudnessTimeout));
        // The main board: a valid clock signal and the meter map; a marker
        // on logic channel 0 shows both have arrived (after the matrix,
        // which clears the map).
        ASSERT_TRUE(mRackd.PublishUntil("HwmProbeSDIStatus-0", R"({"ClockSignalStatus":1})",
                                        [&] { return mCardd.WaitForOutput("Sys IsLocked 1 -> 1", Millis(0)); },
                                        kLoudnessTimeout, Millis(300)));
        ASSERT_TRUE(mBoard.Input({"channel", "0", "12345", "1"}));
        ASSERT_TRUE(mRackd.PublishUntil("DispMtrs2FpgaMtrs-1", "[0,1]", [&] { return RawCarries(12345); },
                                        kLoudnessTimeout, Millis(300)));
        ASSERT_TRUE(mBoard.Input({"channel", "0", "0", "0"}));
        ASSERT_TRUE(WaitUntil([&] { return RawCarries(0); }, kLoudnessTimeout));
        // More than the longest window of silence before the programme.
        const uint64_t now = Blocks();
        ASSERT_TRUE(WaitUntil([&] { return Blocks() >= now + kLeadBlocks + 5; }, kLoudnessTimeout));
    }

    cCarddPeers mPeers;
    cFakeHbMon& mSupervisor = mPeers.supervisor;
    harness::cFakePeer& mAppServer = mPeers.appServer;
    harness::cFakePeer& mCardApp = mPeers.cardApp;
    harness::cFakePeer& mRackd = mPeers.rackd;
    harness::cStateObserver mObserver;
    cSubRecorder mData;
    cSubRecorder mState;
    cCardBoardImage mBoard;
    cProcess mCardd;
    cProcess mCardloud;
};

TEST_F(CarddLoudnessTest, CardloudMeasuresTheCardsProgrammeAsLibebur128Does)
{
    const cTestSignal programme = Programme();
    const Reference ref = Measure(programme);
    ASSERT_FALSE(ref.momentary.empty()) << "libebur128 could not be set up";
    ASSERT_GT(ref.range, 5.0) << "material without a range tests nothing";
    const std::vector<std::vector<std::string>> blocks = CardBlocks(programme);
    ASSERT_EQ(blocks.size(), ref.momentary.size() - kLeadBlocks - kTrailBlocks);

    ASSERT_NO_FATAL_FAILURE(SetUpMeasurement());
    const size_t from = mData.Size();
    // The whole programme goes in while the card's clock stands: Cardd's
    // reads would otherwise run past a half-filled queue into steady silence
    // whenever this program is starved. Meanwhile Cardd republishes the last
    // block, silence like the lead.
    ASSERT_TRUE(mBoard.Input({"clock", "off"})) << mBoard.Error();
    for (const std::vector<std::string>& input : blocks)
        ASSERT_TRUE(mBoard.Input(input)) << mBoard.Error();
    ASSERT_TRUE(mBoard.Input({"clock", "reader"})) << mBoard.Error();
    // The programme, then silence again until the readings have settled.
    ASSERT_TRUE(WaitUntil([&] { return Queued() == 0; }, Millis(blocks.size() * 300 + 20000)))
        << mCardd.Describe();
    const uint64_t played = Blocks();
    ASSERT_TRUE(WaitUntil([&] { return Blocks() >= played + kTrailBlocks; }, kLoudnessTimeout));
    const size_t settled = mData.Size();
    ASSERT_TRUE(WaitUntil([&] { return mData.Size() >= settled + 2; }, kLoudnessTimeout));
    const std::vector<Received_t> received = mData.Messages();
    ASSERT_GT(received.size(), from);
    const std::vector<Received_t> records(received.begin() + long(from), received.end());

    // Cardd's leg: its raw frames carry the programme's blocks in order,
    // each once.
    std::vector<std::string> sent;
    for (const std::vector<std::string>& input : blocks)
        sent.push_back(RawOf(input));
    const std::vector<std::string> raw = RawFrames();
    auto start = std::search(raw.begin(), raw.end(), sent.begin(), sent.begin() + 1);
    ASSERT_NE(start, raw.end()) << "the programme's first block never went out";
    size_t same = 0;
    while (same < sent.size() && start + long(same) != raw.end() && start[long(same)] == sent[same])
        ++same;
    EXPECT_EQ(same, sent.size()) << "raw frames follow the programme for " << same << " blocks";

    // Momentary and short-term, record by record.
    const Matching_t match = MatchReadings(records, ref);
    EXPECT_TRUE(match.strays.empty()) << match.strays.size() << " readings stray, the first: " << match.strays.front();
    EXPECT_GT(match.matched, blocks.size() * 8 / 10) << "readings compared";
    EXPECT_GE(match.lastBlock, kLeadBlocks + blocks.size() - 10) << "the comparison reached the programme's end";

    // The whole programme, once the readings have settled.
    const LoudnessMessage_t last = Decode(records.back());
    EXPECT_NEAR(last.Program() / 10.0, ref.integrated, kLoudnessLu);
    EXPECT_NEAR(last.Integrated() / 10.0, ref.integrated, kLoudnessLu);
    EXPECT_NEAR(last.MaxMomentary() / 10.0, ref.maxMomentary, kLoudnessLu);
    // The range samples the short-term loudness once a second from each
    // measurement's own start; Cardloud's second cannot be lined up with the
    // programme across the two processes, and on this programme the range
    // moves by over 2 LU with that phase. Cardloud's must be the range of
    // libebur128's readings at one of the ten phases.
    double nearest = HUGE_VAL;
    double range = NAN;
    size_t phase = 0;
    for (size_t p = 0; p < 10; ++p) {
        const double atPhase = NearestRankRange(ref.shortTerm, p);
        if (std::fabs(last.Lra() / 10.0 - atPhase) < nearest) {
            nearest = std::fabs(last.Lra() / 10.0 - atPhase);
            range = atPhase;
            phase = p;
        }
    }
    EXPECT_LE(nearest, kRangeLu) << "Cardloud's range " << last.Lra() / 10.0 << ", the nearest phase's " << range;
    EXPECT_NEAR(last.MaxTruePeak() / 100.0, ref.maxTruePeakDb, kTruePeakDb);
    std::printf("Cardloud on the card's programme vs libebur128: %zu readings, worst momentary/short-term %.3f LU; "
                "programme %.1f vs %.3f, integrated %.1f vs %.3f, max momentary %.1f vs %.3f LUFS; range %.1f vs "
                "%.3f (phase %zu; libebur128's own %.3f at phase 9); max true peak %.2f vs %.3f dBTP\n",
                match.matched, match.worst, last.Program() / 10.0, ref.integrated, last.Integrated() / 10.0,
                ref.integrated, last.MaxMomentary() / 10.0, ref.maxMomentary, last.Lra() / 10.0, range, phase,
                ref.range, last.MaxTruePeak() / 100.0, ref.maxTruePeakDb);
    EXPECT_EQ(last.ValidSource(), 1);
    EXPECT_EQ(last.Cluster(), 1);
    EXPECT_EQ(last.Command(), 3) << "measuring all along";
}

} // namespace
