// The real Rackd on the simulated main board feeding the real Loudd: after a
// preset recall with the clock locked, a steady stereo tone standing in the
// logic's loudness blocks reads back in Loudd's "LoudnessData" at the level
// ITU-R BS.1770-4 gives it (within 0.1 LU), and the documents Rackd sends
// Loudd arrive in their order (cluster, configuration, RESET, START)
// followed by the raw blocks that carry the tone.
//
// The expected level comes from the Recommendation's K-weighting run over
// the tone here, not from either program: the logic delivers each meter's
// 100 ms K-weighted mean square on its power scale
// (L = 10*log10(P) - 151.1937805 - 0.6974) and its true peak as a 16-bit
// sample (32768 = 0 dBTP).

#include "RackdProcessFixture.h"

#include "LoudnessRecord.h"
#include "LuCmd.h"
#include "conformance/KWeighting.h"
#include "testsupport/SubRecorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSampleRate = 48000.0;
constexpr double kBs1770Offset = -0.691;
// The main board logic's power scale, written out.
constexpr double kMainBoardScaleC = 151.1937805;
constexpr double kLoudnessOffset = 0.6974;

struct Tone_t
{
    double frequency; // Hz
    double dbfs;      // sine peak against full scale
};

// The K-weighted mean square of a sine of this tone over one second after
// the filters have settled.
double KWeightedMeanSquare(const Tone_t& tone)
{
    cKWeighting filter;
    const double amplitude = std::pow(10.0, tone.dbfs / 20.0);
    const int settle = int(kSampleRate), measure = int(kSampleRate);
    double sum = 0.0;
    for (int n = 0; n < settle + measure; ++n) {
        const double y = filter.Process(amplitude * std::sin(2.0 * kPi * tone.frequency * n / kSampleRate));
        if (n >= settle)
            sum += y * y;
    }
    return sum / measure;
}

// One meter's block energy on the logic's power scale.
uint64_t LogicEnergy(double meanSquare)
{
    return uint64_t(
        std::llround(meanSquare * std::pow(10.0, (kBs1770Offset + kMainBoardScaleC + kLoudnessOffset) / 10.0)));
}

uint16_t LogicPeak(const Tone_t& tone) { return uint16_t(std::lround(std::pow(10.0, tone.dbfs / 20.0) * 32768.0)); }

uint64_t LittleEndian(const std::string& frame)
{
    uint64_t v = 0;
    for (size_t i = frame.size(); i-- > 0;)
        v = v << 8 | uint8_t(frame[i]);
    return v;
}

// Left and right meters on the first two channels of SDI BNC cage 1, one
// stereo cluster; the clock from MADI on BNC.
std::string StereoPreset(int count)
{
    std::string meters;
    const char* speakers[] = {"Left", "Right"};
    for (int m = 1; m <= 2; ++m)
        meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) + R"(":{"VolumeDb":0,"Speaker":")" +
                  speakers[m - 1] + R"(","Source":{"Channel":)" + std::to_string(m) +
                  R"(,"ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Type":"SDI"}})";
    return "{\"Count\":" + std::to_string(count) +
           R"(,"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Main"}],)"
           R"("MeterSet":{)" + meters + "}," +
           R"("SystemClockSource":{"Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1}})";
}

class RackdLouddProcessTest : public cRackdProcessTest
{
protected:
    static constexpr uint32_t kMapSampleWp = 35;
    static constexpr uint32_t kBanks = 8;
    static constexpr uint32_t kMeters = SimFpgaMainState_t::kMeters;

    void TearDown() override
    {
        StopTone();
        (void)loudd.Stop();
        results.Stop();
        cRackdProcessTest::TearDown();
    }

    // The logic's state in the board image (the caller holds the board's lock).
    SimFpgaMainState_t* Logic()
    {
        return static_cast<SimFpgaMainState_t*>(mpBoard->State(mpBoard->FindSlot("/dev/zynq_fpga")));
    }

    // Every meter of every bank of the sample ring carries the tone, and the
    // logic's write pointer moves on one bank every 100 ms from now on.
    void StartTone(uint64_t energy, uint16_t peak)
    {
        {
            cBoardImage::cLock lock(*mpBoard);
            SimFpgaMainState_t* s = Logic();
            for (uint32_t bank = 0; bank < kBanks; ++bank)
                for (uint32_t i = 0; i < kMeters; ++i) {
                    const uint32_t base = 256u * bank;
                    s->measure[base + 2 * i] = uint32_t(energy >> 32);
                    s->measure[base + 2 * i + 1] = uint32_t(energy);
                    s->measure[0x800u + base + i] = peak;
                }
        }
        mbToneOn = true;
        mToneThread = std::thread([this] {
            for (uint32_t block = 0; mbToneOn; ++block) {
                {
                    cBoardImage::cLock lock(*mpBoard);
                    SimFpgaMainState_t* s = Logic();
                    // Behind bank 1..7 in turn, then behind bank 0.
                    const uint32_t bank = block % kBanks;
                    s->regs[kMapSampleWp] = bank == 0 ? 1000u + block % 2 : 80u + 128u * (bank - 1) + 1u;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }

    void StopTone()
    {
        mbToneOn = false;
        if (mToneThread.joinable())
            mToneThread.join();
    }

    void StartLoudd()
    {
        ASSERT_TRUE(results.Start({MqIpcEndpoint(mqnames::kLc1LoudnessDataPub)}, {mqnames::kTopicLoudnessData}));
        ASSERT_TRUE(loudd.Start({LOUDD_PROGRAM, "-m", "0"})) << loudd.StartError();
        ASSERT_TRUE(sink.WaitForText("Got IP for lo : 169.254.2.2 @ slot 0", kStartTimeout)) << loudd.Describe();
    }

    void RecallLocked()
    {
        Simboard("set fpga lock-madi 1");
        ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                                [&] { return observer.Count(TopicIs("HwmProbesConf")) > 0; }, kTimeout, Millis(300)));
        ASSERT_TRUE(peers.appServer.PublishUntil("AppPresetConfiguration", StereoPreset(1),
                                                 [&] { return observer.Count(TopicIs("HwmSignalStatus")) > 0; },
                                                 kTimeout, Millis(2500)))
            << rackd.Describe();
    }

    // The values of Loudd's last three records, for a failure's message.
    std::string LastReadings() const
    {
        std::string text;
        const std::vector<Received_t> all = results.Messages();
        for (size_t i = all.size() > 3 ? all.size() - 3 : 0; i < all.size(); ++i) {
            for (int16_t v : LoudnessMessage_t::Decode(all[i].frames).values)
                text += std::to_string(v) + " ";
            text += "| ";
        }
        return text;
    }

    std::string Command(const ObservedMessage& m) const
    {
        rapidjson::Document d;
        d.Parse(m.Body().c_str());
        return !d.HasParseError() && d.IsObject() && d.HasMember("Command") && d["Command"].IsString()
                   ? d["Command"].GetString()
                   : "";
    }

    cProcess loudd;
    cSubRecorder results;
    std::thread mToneThread;
    std::atomic<bool> mbToneOn{false};
};

TEST_F(RackdLouddProcessTest, SteadyToneReadsBackAtItsLevelInLoudd)
{
    // A 1.5 kHz tone at -18 dBFS on left and right: the K-weighting's shelf
    // lifts it, so its loudness is not its level.
    const Tone_t tone{1500.0, -18.0};
    const double meanSquare = KWeightedMeanSquare(tone);
    const double expected = kBs1770Offset + 10.0 * std::log10(2.0 * meanSquare); // G = 1.0 for L and R
    const int expectedTenths = int(std::lround(expected * 10.0));
    const double expectedPeak = tone.dbfs;

    StartRackd({{}, Profile(-1, 0)});
    if (HasFatalFailure())
        return;
    StartTone(LogicEnergy(meanSquare), LogicPeak(tone));
    StartLoudd();
    if (HasFatalFailure())
        return;
    RecallLocked();
    if (HasFatalFailure())
        return;

    // Short-term and integrated loudness settle once three seconds of the
    // tone have gone in.
    auto settled = [&](const Received_t& r) {
        const LoudnessMessage_t m = LoudnessMessage_t::Decode(r.frames);
        return m.wellFormed && m.values.size() >= 9 && std::abs(m.ShortTerm() - expectedTenths) <= 1 &&
               std::abs(m.Integrated() - expectedTenths) <= 1;
    };
    const auto first = results.WaitFor(settled, Millis(30000));
    ASSERT_TRUE(first.has_value()) << "expected " << expected << " LUFS; the last readings: " << LastReadings()
                                   << "\n" << rackd.Describe() << loudd.Describe();
    // A second later every reading still holds the tone's level.
    const size_t from = results.Size();
    ASSERT_TRUE(WaitUntil([&] { return results.Size() >= from + 10; }, kTimeout));
    const LoudnessMessage_t m = LoudnessMessage_t::Decode(results.Messages().back().frames);
    ASSERT_TRUE(m.wellFormed);
    EXPECT_NEAR(m.Momentary() / 10.0, expected, 0.1);
    EXPECT_NEAR(m.ShortTerm() / 10.0, expected, 0.1);
    EXPECT_NEAR(m.Integrated() / 10.0, expected, 0.1);
    EXPECT_NEAR(m.Program() / 10.0, expected, 0.1);
    EXPECT_NEAR(m.TruePeak() / 100.0, expectedPeak, 0.1);
    EXPECT_NEAR(m.MaxTruePeak() / 100.0, expectedPeak, 0.1);
    EXPECT_EQ(m.Cluster(), 1) << "the preset's only cluster";
    EXPECT_TRUE(loudd.Running());
    EXPECT_TRUE(rackd.Running());
}

TEST_F(RackdLouddProcessTest, LoudnessDocumentsArriveInOrderThenTheToneBlocks)
{
    const Tone_t tone{997.0, -23.0};
    const double meanSquare = KWeightedMeanSquare(tone);
    const uint64_t energy = LogicEnergy(meanSquare);

    StartRackd({{}, Profile(-1, 0)});
    if (HasFatalFailure())
        return;
    StartTone(energy, LogicPeak(tone));
    RecallLocked();
    if (HasFatalFailure())
        return;
    const std::string ipc = StatesIpc();
    auto onIpc = [&](const std::string& topic) {
        return [topic, ipc](const ObservedMessage& m) { return m.Topic() == topic && m.endpoint == ipc; };
    };
    auto command = [&](LuCmd_e code) {
        return [&, code](const ObservedMessage& m) {
            return m.Topic() == "HwmLoudnessCmd" && m.endpoint == ipc &&
                   Command(m) == cLuCmd::ConvertToLuCmdStrFromEnum(code);
        };
    };
    ASSERT_TRUE(observer.WaitFor(command(LU_CMD_START), kTimeout).has_value()) << rackd.Describe();
    const std::vector<ObservedMessage> all = observer.Messages();
    auto firstIndex = [&](const harness::cStateObserver::Match& match) {
        return size_t(std::find_if(all.begin(), all.end(), match) - all.begin());
    };
    const size_t cluster = firstIndex(onIpc("HwmSetLoudnessCluster"));
    const size_t configuration = firstIndex(onIpc("HwmSetLoudnessConfiguration"));
    const size_t reset = firstIndex(command(LU_CMD_RESET));
    const size_t startIndex = firstIndex(command(LU_CMD_START));
    ASSERT_LT(cluster, all.size());
    EXPECT_EQ(all[cluster].Body(), R"({"ClusterId":1,"OriginFromFp":false})") << "the preset's only cluster";
    EXPECT_LT(cluster, configuration);
    EXPECT_LT(configuration, reset);
    EXPECT_LT(reset, startIndex);

    // After START the raw blocks carry the tone: both meters' energy summed
    // at unit weight, and the peak sample.
    const auto block = observer.WaitFor(
        [](const ObservedMessage& m) {
            return m.Topic() == "LoudnessDspData" && m.frames.size() == 3 && LittleEndian(m.frames[2]) != 0;
        },
        kTimeout, startIndex);
    ASSERT_TRUE(block.has_value()) << rackd.Describe();
    ASSERT_EQ(block->frames[1].size(), 2u);
    ASSERT_EQ(block->frames[2].size(), 8u);
    EXPECT_EQ(LittleEndian(block->frames[1]), LogicPeak(tone));
    EXPECT_EQ(LittleEndian(block->frames[2]), 2 * energy);
    const double loudness = 10.0 * std::log10(double(LittleEndian(block->frames[2]))) - kMainBoardScaleC -
                            kLoudnessOffset;
    // 997 Hz at -23 dBFS on both sides of a stereo pair: -23 LUFS by the
    // Recommendation's own calibration (within its K-weighting's gain there).
    EXPECT_NEAR(loudness, -23.0, 0.1);
}

} // namespace
