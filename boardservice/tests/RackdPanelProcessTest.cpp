// The real Rackd on the simulated main board, in the network sandbox, with
// every peer faked and the state observer judging everything it publishes:
// the front-panel controls end to end. A volume request reaches the logic's
// register with its strobe raised then lowered and "HwmVolume" follows; the
// GPI handler's mute, unmute, dim and undim; encoders, knobs and switches
// worked with simboard give their "HwmEncoderState_*", "HwmVolume" and
// "HwmBalance" documents; the unit settings' backlight, the analogue
// reference and the speaker options reach their chips.

#include "RackdProcessFixture.h"
#include "SimI2cRegFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace testsupport;

namespace {

constexpr uint32_t kMapAdcGain = 2;
constexpr uint32_t kMapVolume = 90;
constexpr uint32_t kStrobe = 0x80000000u;

std::string Volume(uint32_t value, uint32_t hundredths, bool mute, int dimCut)
{
    return "{\"Value\":" + std::to_string(value) + ",\"ValueInPrcnt\":" + std::to_string(hundredths) +
           ",\"Mute\":" + (mute ? "true" : "false") + ",\"DimCut\":" + std::to_string(dimCut) + "}";
}

std::string Balance(uint32_t value, uint32_t hundredths)
{
    return "{\"Value\":" + std::to_string(value) + ",\"ValueInPrcntForLeft\":" + std::to_string(hundredths) + "}";
}

std::string VolumeRequest(uint32_t value)
{
    return "{\"Value\":" + std::to_string(value) + ",\"ValueInPrcnt\":0,\"Mute\":false}";
}

class RackdPanelProcessTest : public cRackdProcessTest
{
protected:
    void SetUp() override
    {
        cRackdProcessTest::SetUp();
        if (!HasFatalFailure())
            StartRackd(Options());
    }

    // The next document of topic equal to json, on the local states endpoint
    // (from record `from` on).
    bool WaitDoc(const std::string& topic, const std::string& json, size_t from = 0)
    {
        return observer
            .WaitFor(
                [&](const harness::ObservedMessage& m) {
                    return m.endpoint == StatesIpc() && m.Topic() == topic && m.Body() == json;
                },
                kTimeout, from)
            .has_value();
    }
    // Publishes topic until Rackd answers with that document.
    bool RequestUntil(harness::cFakePeer& peer, const std::string& topic, const std::string& json,
                      const std::string& answerTopic, const std::string& answer)
    {
        auto seen = [&] {
            return observer.Count([&](const harness::ObservedMessage& m) {
                return m.endpoint == StatesIpc() && m.Topic() == answerTopic && m.Body() == answer;
            }) > 0;
        };
        return peer.PublishUntil(topic, json, seen, kTimeout, Millis(300));
    }

    // Logic register writes since seq, in order: (map, value).
    std::vector<std::pair<uint32_t, uint32_t>> LogicWrites(uint64_t seq)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        const int logic = mpBoard->FindSlot("/dev/zynq_fpga", -1);
        for (const SimLogEntry_t& e : mpBoard->LogSince(seq)) {
            if (e.slot != logic || e.op != SimOp_Write || e.result != 0 || e.pid != rackd.Pid())
                continue;
            uint32_t v = 0;
            std::memcpy(&v, e.data, sizeof v);
            out.emplace_back(e.address, v);
        }
        return out;
    }
    uint8_t ChipRegister(const char* bus, int address, uint8_t reg)
    {
        cBoardImage::cLock lock(*mpBoard);
        const auto& s = *static_cast<const SimI2cRegFileState_t*>(mpBoard->State(mpBoard->FindSlot(bus, address)));
        return s.regs[reg];
    }

    // Works an encoder's switch with simboard: press, then (once Rackd has
    // published the press) release, so the two never fall in one poll.
    void PressAndRelease(const std::string& encoder, const std::string& topic)
    {
        const size_t from = observer.Size();
        Simboard("encoder " + encoder + " press");
        ASSERT_TRUE(observer
                        .WaitFor(
                            [&](const harness::ObservedMessage& m) {
                                return m.endpoint == StatesIpc() && m.Topic() == topic &&
                                       m.Body().find("\"SwitchChange\":2,") != std::string::npos;
                            },
                            kTimeout, from)
                        .has_value())
            << encoder;
        Simboard("encoder " + encoder + " release");
    }

    // Sets the volume to 600 and waits until Rackd has settled on it.
    void Volume600()
    {
        ASSERT_TRUE(RequestUntil(peers.appServer, mqnames::kTopicAppVolume, VolumeRequest(600), "HwmVolume",
                                 Volume(600, 5865, false, 0)))
            << rackd.Describe();
    }
};

TEST_F(RackdPanelProcessTest, AppVolumeReachesTheRegisterWithItsStrobeAndHwmVolumeFollowsOnBothEndpoints)
{
    const uint64_t seq = mpBoard->NextSeq();
    Volume600();
    // The request word: level in bits 16-25, strobe raised, then the same
    // word with the strobe lowered.
    const auto writes = LogicWrites(seq);
    bool strobed = false;
    for (size_t i = 0; i + 1 < writes.size() && !strobed; ++i) {
        const auto& [map, value] = writes[i];
        if (map != kMapVolume || (value & kStrobe) == 0 || ((value >> 16) & 0x3FFu) != 600)
            continue;
        for (size_t j = i + 1; j < writes.size(); ++j) {
            if (writes[j].first != kMapVolume)
                continue;
            strobed = writes[j].second == (value & ~kStrobe);
            break;
        }
    }
    EXPECT_TRUE(strobed) << "no strobe raised then lowered for level 600";
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 600u);
    // The same document on the TCP endpoint of the states socket.
    const std::string tcp = StatesTcp();
    EXPECT_TRUE(observer
                    .WaitFor(
                        [&](const harness::ObservedMessage& m) {
                            return m.endpoint == tcp && m.Topic() == "HwmVolume" &&
                                   m.Body() == Volume(600, 5865, false, 0);
                        },
                        kTimeout)
                    .has_value());
}

TEST_F(RackdPanelProcessTest, GpiMuteUnmuteDimUndimAndVolume)
{
    Volume600();
    harness::cFakePeer& gpi = peers.gpiHandler;
    EXPECT_TRUE(RequestUntil(gpi, mqnames::kTopicGPIMuteReq, "{}", "HwmVolume", Volume(0, 0, true, 2)));
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 0u);
    EXPECT_TRUE(RequestUntil(gpi, mqnames::kTopicGPIUnmuteReq, "{}", "HwmVolume", Volume(600, 5865, false, 0)));
    EXPECT_TRUE(RequestUntil(gpi, mqnames::kTopicGPIDimReq, "{}", "HwmVolume", Volume(300, 2932, false, 1)));
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 300u);
    EXPECT_TRUE(RequestUntil(gpi, mqnames::kTopicGPIUndimReq, "{}", "HwmVolume", Volume(600, 5865, false, 0)));
    EXPECT_TRUE(RequestUntil(gpi, mqnames::kTopicGPIVolumeSettings, VolumeRequest(400), "HwmVolume",
                             Volume(400, 3910, false, 0)));
    EXPECT_EQ(Reg(kMapVolume) & 0x3FFu, 400u);
}

TEST_F(RackdPanelProcessTest, VolumeAboveTheRegisterRangeIsRefusedAndLogged)
{
    Volume600();
    const size_t from = observer.Size();
    ASSERT_TRUE(peers.appServer.PublishJson(mqnames::kTopicAppVolume, VolumeRequest(1024 + 300)));
    ASSERT_TRUE(sink.WaitForText("Volume request 1324 refused", kTimeout)) << rackd.Describe();
    // One more request behind it: the refused one changed nothing.
    ASSERT_TRUE(peers.appServer.PublishJson(mqnames::kTopicAppVolume, VolumeRequest(700)));
    ASSERT_TRUE(WaitDoc("HwmVolume", Volume(700, 6842, false, 0), from));
    for (const auto& m : observer.Messages())
        EXPECT_NE(m.Body(), Volume(300, 2932, false, 0)) << "the refused level was cut into 300";
    EXPECT_EQ(Logged("Volume request 1324 refused"), 1u);
}

TEST_F(RackdPanelProcessTest, EncodersWorkedWithSimboardArePublished)
{
    size_t from = observer.Size();
    Simboard("encoder right-bottom turn 3");
    EXPECT_TRUE(WaitDoc("HwmEncoderState_Right-Bottom",
                        R"({"CountAbsolute":3,"CountChange":3,"SwitchAbsolute":4,"SwitchChange":1,)"
                        R"("PressedCount":0,"ReleasedCount":0,"RotaryNo":1})",
                        from));
    from = observer.Size();
    Simboard("encoder left-bottom press");
    EXPECT_TRUE(WaitDoc("HwmEncoderState_Left-Bottom",
                        R"({"CountAbsolute":0,"CountChange":0,"SwitchAbsolute":2,"SwitchChange":2,)"
                        R"("PressedCount":1,"ReleasedCount":0,"RotaryNo":3})",
                        from));
    Simboard("encoder left-bottom release");
    EXPECT_TRUE(WaitDoc("HwmEncoderState_Left-Bottom",
                        R"({"CountAbsolute":0,"CountChange":0,"SwitchAbsolute":4,"SwitchChange":4,)"
                        R"("PressedCount":1,"ReleasedCount":1,"RotaryNo":3})",
                        from));
}

TEST_F(RackdPanelProcessTest, VolumeKnobTurnsAndItsSwitchMutes)
{
    Volume600();
    size_t from = observer.Size();
    Simboard("knob volume 400");
    EXPECT_TRUE(WaitDoc("HwmVolume", Volume(400, 3910, false, 0), from));
    // Pressing and releasing the knob toggles mute.
    from = observer.Size();
    PressAndRelease("left-top", "HwmEncoderState_Left-Top");
    EXPECT_TRUE(WaitDoc("HwmVolume", Volume(0, 0, true, 2), from));
    // Turning it while muted comes back at the level the logic reached.
    from = observer.Size();
    Simboard("knob volume 200");
    EXPECT_TRUE(WaitDoc("HwmVolume", Volume(200, 1955, false, 0), from));
}

TEST_F(RackdPanelProcessTest, BalanceKnobTurnsAndItsSwitchRecentres)
{
    size_t from = observer.Size();
    Simboard("knob balance 800");
    EXPECT_TRUE(WaitDoc("HwmBalance", Balance(800, 7820), from));
    from = observer.Size();
    PressAndRelease("right-top", "HwmEncoderState_Right-Top");
    EXPECT_TRUE(WaitDoc("HwmBalance", Balance(511, 4995), from));
    EXPECT_EQ(Reg(91) & 0x3FFu, 511u);
}

TEST_F(RackdPanelProcessTest, UnitSettingsAnalogReferenceAndSpeakerOptionsReachTheirChips)
{
    // Backlight: 50 % is level 152; 150 % is held to full (255), not wrapped.
    auto backlight = [&] { return ChipRegister("/dev/i2c-5", 0x0C, 3); };
    ASSERT_TRUE(peers.appServer.PublishUntil(mqnames::kTopicAppUnitSettings, R"({"Brightness":50})",
                                              [&] { return backlight() == 152; }, kTimeout));
    ASSERT_TRUE(peers.appServer.PublishUntil(mqnames::kTopicAppUnitSettings, R"({"Brightness":150})",
                                              [&] { return backlight() == 255; }, kTimeout));
    // Analogue reference +4 dBu = -20 dBFS: 4 dB of gain, round(10^(4/20) x 8192).
    ASSERT_TRUE(peers.appServer.PublishUntil(mqnames::kTopicAppAnalogReference,
                                              R"({"ReferenceLevel":{"Analog":4,"Digital":-20},"OriginFromFp":false})",
                                              [&] { return Reg(kMapAdcGain) == 12983u; }, kTimeout));
    // The amplifier's master volume (STA350 register 7) takes the volume
    // reference as it is, not through a signed byte (200 is not -56).
    const int amp = mpBoard->FindSlot("/dev/i2c-0", 0x1C);
    const uint64_t seq = mpBoard->NextSeq();
    auto lastAmpVolume = [&] {
        int value = -1;
        for (const SimLogEntry_t& e : mpBoard->LogSince(seq))
            if (e.slot == amp && e.op == SimOp_Write && e.result == 0 && e.dataLen >= 2 && e.data[0] == 0x07)
                value = e.data[1];
        return value;
    };
    ASSERT_TRUE(peers.appServer.PublishUntil(
        mqnames::kTopicAppSpeakerOptions,
        R"({"DelayMs":0,"TrebleDb":0,"BassDb":0,"LowCutOn":false,"OriginFromFp":false,)"
        R"("SpeakerMute":"Never Mute","VolumeReference":200})",
        [&] { return lastAmpVolume() == 200; }, kTimeout));
}

} // namespace
