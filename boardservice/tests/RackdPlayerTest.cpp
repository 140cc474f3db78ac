// Rackd's preset player as a process on the simulated board (revision 0,
// fixed crosspoints), judged by the state observer: a preset from the
// application server selects the clock and the video crosspoint in the
// logic and, once the clock locks, the unit's signal status goes out with
// the preset's count; the clock lost and found again during playback is
// reported both ways, the lock no sooner than the receiver locks.

#include "RackdProcessFixture.h"

#include <chrono>
#include <cstring>

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;

constexpr uint32_t kPlayerMapLcdControl = 48;
constexpr uint32_t kMapMxOptSource = 39;
constexpr uint32_t kClockSelectMask = 0x07C00000u; // bits 22-26: the clock source code
constexpr uint32_t kClockCodeMadi = 1u << 22;
constexpr uint32_t kVideoSelectMask = 0x000C0000u; // bits 18-19: the video crosspoint

// Clock from MADI on BNC; video on SDI BNC cage 2 (crosspoint 1 on
// revisions 0 and 2); two SDI meters on BNC cage 1 (crosspoint 0).
std::string PresetText(int count)
{
    const char meter[] = R"({"VolumeDb":0,"Source":{"Channel":%d,"ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Type":"SDI"}})";
    std::string meters;
    for (int m = 1; m <= 2; ++m) {
        char text[256];
        std::snprintf(text, sizeof text, meter, m);
        meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) + "\":" + text;
    }
    return "{\"Count\":" + std::to_string(count) +
           R"(,"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Main"}],)"
           R"("MeterSet":{)" + meters + "}," +
           R"("SystemClockSource":{"Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1},)"
           R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":2,"Slot":0,"InputNo":1}})";
}

class RackdPlayerTest : public cRackdProcessTest
{
protected:
    // A unit status with this preset count and clock lock.
    static std::function<bool(const ObservedMessage&)> SignalStatus(int count, int locked)
    {
        return [count, locked](const ObservedMessage& m) {
            if (m.Topic() != "HwmSignalStatus")
                return false;
            rapidjson::Document d;
            d.Parse(m.Body().c_str());
            return !d.HasParseError() && d.IsObject() && d["PresetCount"].GetInt() == count &&
                   int(d["ClkSrcLockStatus"].GetUint()) == locked;
        };
    }
    // The values written to a logic register since seq, in order.
    std::vector<uint32_t> WritesTo(uint32_t map, uint64_t since)
    {
        const int slot = mpBoard->FindSlot("/dev/zynq_fpga");
        std::vector<uint32_t> out;
        for (const SimLogEntry_t& e : mpBoard->LogSince(since)) {
            if (e.slot != slot || e.op != SimOp_Write || e.result != 0 || e.address != map)
                continue;
            uint32_t v = 0;
            std::memcpy(&v, e.data, 4);
            out.push_back(v);
        }
        return out;
    }
    void StartPlaying()
    {
        StartRackd({{}, Profile(-1, 0)});
        if (HasFatalFailure())
            return;
        Simboard("set fpga lock-madi 1");
        ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                                [&] { return observer.Count(TopicIs("HwmProbesConf")) > 0; }, kTimeout, Millis(300)));
        muMark = mpBoard->NextSeq();
        ASSERT_TRUE(peers.appServer.PublishUntil("AppPresetConfiguration", PresetText(1),
                                                 [&] { return observer.Count(SignalStatus(1, 1)) > 0; }, kTimeout,
                                                 Millis(2500)))
            << rackd.Describe();
    }
    uint64_t muMark = 0;
};

TEST_F(RackdPlayerTest, PresetRecallSelectsClockAndVideoThenReportsTheLockedSignal)
{
    StartPlaying();
    if (HasFatalFailure())
        return;
    bool clockSelected = false, videoSelected = false;
    for (uint32_t v : WritesTo(kPlayerMapLcdControl, muMark)) {
        clockSelected = clockSelected || (v & kClockSelectMask) == kClockCodeMadi;
        videoSelected = videoSelected || (v & kVideoSelectMask) == (1u << 18);
    }
    EXPECT_TRUE(clockSelected) << "MADI clock code in bits 22-26";
    EXPECT_TRUE(videoSelected) << "crosspoint 1 in bits 18-19";
    EXPECT_EQ(Reg(kPlayerMapLcdControl) & kClockSelectMask, kClockCodeMadi);
    EXPECT_EQ(Reg(kMapMxOptSource) & 3u, 1u) << "the option card's source follows the video";

    const auto status = observer.WaitFor(SignalStatus(1, 1), kTimeout);
    ASSERT_TRUE(status.has_value());
    rapidjson::Document d;
    d.Parse(status->Body().c_str());
    ASSERT_FALSE(d.HasParseError());
    EXPECT_EQ(d["Slot"].GetInt(), 0);
    EXPECT_EQ(d["Type"].GetInt(), 1);
    EXPECT_TRUE(d["IsVideoEnabled"].GetBool());
    EXPECT_STRNE(d["SignalStatusStr"].GetString(), "Signal Unlocked");
    // The channel array and the meter map follow the status.
    EXPECT_TRUE(observer.WaitFor(TopicIs("HwmDolbyDetectionStatus"), kTimeout).has_value());
    EXPECT_TRUE(observer.WaitFor(TopicIs("DispMtrs2FpgaMtrs-1"), kTimeout).has_value());
    EXPECT_TRUE(rackd.Running());
}

TEST_F(RackdPlayerTest, ClockLossAndRecoveryDuringPlaybackAreReported)
{
    StartPlaying();
    if (HasFatalFailure())
        return;
    size_t from = observer.Messages().size();
    Simboard("set fpga lock-madi 0");
    const auto lost = observer.WaitFor(SignalStatus(1, 0), kTimeout, from);
    ASSERT_TRUE(lost.has_value()) << "the lock loss reported";
    rapidjson::Document d;
    d.Parse(lost->Body().c_str());
    ASSERT_FALSE(d.HasParseError());
    EXPECT_EQ(d["EncodedStatus"].GetUint(), 0u);
    EXPECT_STREQ(d["SignalStatusStr"].GetString(), "Signal Unlocked");
    EXPECT_FALSE(d["IsVideoEnabled"].GetBool());

    // The receiver takes 800 ms to lock again: the unit reports the lock
    // only after that.
    Simboard("set fpga lock-delay 800");
    from = observer.Messages().size();
    const auto relock = std::chrono::steady_clock::now();
    Simboard("set fpga lock-madi 1");
    const auto found = observer.WaitFor(SignalStatus(1, 1), kTimeout, from);
    ASSERT_TRUE(found.has_value()) << "the lock found again";
    EXPECT_GE(std::chrono::duration_cast<Millis>(found->at - relock).count(), 800);
    EXPECT_TRUE(rackd.Running());
}

} // namespace
