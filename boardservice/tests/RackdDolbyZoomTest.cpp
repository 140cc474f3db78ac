// Rackd's Dolby detection and zoom as a process on the simulated board
// (revision 0: BNC cage 1 is SDI crosspoint 0), a preset of four SDI meters
// playing with the clock locked to MADI: the logic's Dolby detect bit of
// pair 1 set with simboard turns meters 3-4 "Zoomable" in
// "HwmDolbyDetectionStatus" and leaves only that pair auto-muted (register
// 93); a zoom request for pair 2 from the front panel's TCP 127.0.0.1:6002
// selects the pair in preamble register 20 and, the stream reading PCM,
// publishes "HwmDlbZoom" and routes the pair itself (logic meters 0/8 and
// 1/9); a Dolby word there publishes "HwmDlbZoomUpdate" and routes the 16
// decoder channels (192..207), and PCM again routes the pair back.

#include "RackdProcessFixture.h"

#include <rapidjson/document.h>

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;

constexpr uint32_t kMapPreamble0 = 20;
constexpr uint32_t kMapDolbyAutoMute0 = 93;
constexpr uint32_t kMapRoute0 = 97;
constexpr uint32_t kDolbyWord = 21; // a valid non-PCM data type

class RackdDolbyZoomTest : public cRackdProcessTest
{
protected:
    static std::string Preset(int count)
    {
        std::string meters;
        for (int m = 1; m <= 4; ++m)
            meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) +
                      "\":{\"Source\":{\"Channel\":" + std::to_string(m) +
                      ",\"ConnectorType\":\"BNC\",\"Cage\":1,\"Slot\":0,\"InputNo\":1,\"Type\":\"SDI\"}}";
        return "{\"Count\":" + std::to_string(count) + ",\"Clusters\":[],\"MeterSet\":{" + meters +
               "},\"SystemClockSource\":{\"Type\":\"MADI\",\"ConnectorType\":\"BNC\",\"Cage\":1,\"Slot\":0,"
               "\"InputNo\":1,\"Pair\":1}}";
    }

    static rapidjson::Document Json(const std::string& text)
    {
        rapidjson::Document d;
        d.Parse(text.c_str());
        return d;
    }
    static bool Member(const ObservedMessage& m, const char* key, uint32_t value)
    {
        const rapidjson::Document d = Json(m.Body());
        return d.IsObject() && d.HasMember(key) && d[key].IsUint() && d[key].GetUint() == value;
    }
    // The channel array's texts joined by commas.
    static std::string Channels(const ObservedMessage& m)
    {
        const rapidjson::Document d = Json(m.Body());
        std::string out;
        if (!d.IsArray())
            return out;
        for (const auto& v : d.GetArray())
            out += std::string(out.empty() ? "" : ",") + (v.IsString() ? v.GetString() : "?");
        return out;
    }

    // A preset playing with the clock locked.
    void Play()
    {
        Simboard("set fpga lock-madi 1");
        ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                                [&] { return observer.Count(TopicIs("HwmProbesConf")) > 0; }, kTimeout,
                                Millis(300)));
        // Sent until the player shows it took it; each copy restarts the recall.
        auto status = [this](bool locked) {
            return observer.Count([locked](const ObservedMessage& m) {
                       return m.Topic() == "HwmSignalStatus" && Member(m, "PresetCount", 7) &&
                              (!locked || Member(m, "ClkSrcLockStatus", 1));
                   }) > 0;
        };
        ASSERT_TRUE(peers.appServer.PublishUntil("AppPresetConfiguration", Preset(7), [&] { return status(false); },
                                                 kTimeout, Millis(500)))
            << "the preset was not taken";
        ASSERT_TRUE(WaitUntil([&] { return status(true); }, kTimeout)) << "no locked signal status for the preset";
    }
};

TEST_F(RackdDolbyZoomTest, DetectBitsChangeTheChannelArrayAndAutoMutesThenAZoomRequestRoutesTheDecoder)
{
    Options options;
    options.profile = Profile(-1, 0);
    StartRackd(options);
    Play();

    // Pair 1 of crosspoint 0 (channels 3-4) carries a Dolby stream.
    const size_t before = observer.Size();
    Simboard("set fpga dolby 0 2");
    const auto array = observer.WaitFor(
        [](const ObservedMessage& m) {
            return m.Topic() == "HwmDolbyDetectionStatus" &&
                   Channels(m) == "PCM,PCM,Zoomable,Zoomable,PCM,PCM,PCM,PCM,PCM,PCM,PCM,PCM,PCM,PCM,PCM,PCM";
        },
        kTimeout, before);
    ASSERT_TRUE(array.has_value()) << "no channel array with meters 3-4 zoomable";
    EXPECT_TRUE(observer.Count([](const ObservedMessage& m) {
                    return m.Topic() == "HwmSignalStatus" && Member(m, "PaStatus", 0x2) &&
                           Member(m, "DolbyChannels", 0xC) && Member(m, "ZoomableDolbyChannels", 0xC);
                }) > 0);
    EXPECT_TRUE(WaitUntil([&] { return Reg(kMapDolbyAutoMute0) == 0x2u; }, kTimeout))
        << "only the flagged pair auto-muted; register 93 = 0x" << std::hex << Reg(kMapDolbyAutoMute0);

    // The front panel asks to zoom into pair 2 (meters 3-4); the stream
    // there reads PCM at first: the pair itself on logic meters 0/8 and 1/9.
    const size_t zoomFrom = observer.Size();
    ASSERT_TRUE(peers.dolbyZoom.PublishUntil("DolbyZoomPair", R"({"Pair":2})",
                                             [&] { return Reg(kMapPreamble0) == 1u << 28; }, kTimeout))
        << "source pair 1 not selected in register 20";
    const auto zoom = observer.WaitForTopic("HwmDlbZoom", kTimeout, zoomFrom);
    ASSERT_TRUE(zoom.has_value()) << "no zoom document";
    EXPECT_TRUE(Member(*zoom, "Pair", 2) && Member(*zoom, "InputSrcIndex", 0) && Member(*zoom, "SourcePair", 1) &&
                Member(*zoom, "PreambleStats", 0) && Member(*zoom, "InputType", 2))
        << zoom->Body();
    EXPECT_TRUE(WaitUntil([&] { return Reg(kMapRoute0) == 0xFFFF8382u && Reg(kMapRoute0 + 2) == 0xFFFF8382u; },
                          kTimeout))
        << "channels 3-4 of crosspoint 0 (130, 131): 0x" << std::hex << Reg(kMapRoute0);

    // A Dolby word: the decoder's 16 channels.
    const size_t dolbyFrom = observer.Size();
    Simboard("set fpga reg 20 " + std::to_string(kDolbyWord));
    const auto dolby = observer.WaitFor(
        [](const ObservedMessage& m) { return m.Topic() == "HwmDlbZoomUpdate" && Member(m, "PreambleStats", kDolbyWord); },
        kTimeout, dolbyFrom);
    ASSERT_TRUE(dolby.has_value()) << "no zoom update for the Dolby word";
    EXPECT_TRUE(Member(*dolby, "Pair", 2)) << dolby->Body();
    const auto lines = observer.WaitForTopic("HwmDlbZoomVideoLinesBin", kTimeout, dolbyFrom);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->frames.at(1), std::string(4, '\0')) << "no video lines outside data type 28";
    EXPECT_TRUE(WaitUntil([&] { return Reg(kMapRoute0) == 0xC3C2C1C0u; }, kTimeout))
        << "decoder channels 192..195 on logic meters 0..3: 0x" << std::hex << Reg(kMapRoute0);

    // PCM again: back to the pair.
    const size_t pcmFrom = observer.Size();
    Simboard("set fpga reg 20 0");
    const auto update = observer.WaitFor(
        [](const ObservedMessage& m) { return m.Topic() == "HwmDlbZoomUpdate" && Member(m, "PreambleStats", 0); },
        kTimeout, pcmFrom);
    ASSERT_TRUE(update.has_value()) << "no zoom update for the PCM word";
    EXPECT_TRUE(WaitUntil([&] { return Reg(kMapRoute0) == 0xFFFF8382u && Reg(kMapRoute0 + 2) == 0xFFFF8382u; },
                          kTimeout))
        << "channels 3-4 of crosspoint 0 again: 0x" << std::hex << Reg(kMapRoute0);
}

} // namespace
