// Rackd's probe SDI statuses as a process on the simulated board (analysis
// option card, revision 0): after a preset plays, the application server's
// probe matrix (SDI meters on BNC cages 2 and 3, video on cage 3) and the
// option card's "MXOptSDIStatus" for the input it receives (SFP cage 2 of
// slot 0, crosspoint 3) come back as "HwmProbeSDIStatus-1" documents that
// carry the card's word and its decoded text, for the input and as the
// matrix's video; a new word from the card is reported again.

#include "RackdProcessFixture.h"

#include <string>

namespace {

using namespace testsupport;
using harness::ObservedMessage;
using harness::TopicIs;

// Locked words and their texts (bit 9 locked, bit 8 progressive, receive
// mode in bits 10-11, format in bits 4-7, picture rate in bits 0-3).
constexpr uint32_t k3g1080p50 = 0x0B09u;
constexpr uint32_t kHd1080i5994 = 0x0206u;
constexpr uint32_t kHd1080p25 = 0x0305u;

std::string Meter(int n, const char* type, int cage, int channel)
{
    return std::string(n > 1 ? "," : "") + "\"" + std::to_string(n) +
           "\":{\"VolumeDb\":0,\"Source\":{\"Channel\":" + std::to_string(channel) +
           ",\"ConnectorType\":\"BNC\",\"Cage\":" + std::to_string(cage) + ",\"Slot\":0,\"InputNo\":1,\"Type\":\"" +
           type + "\"}}";
}

// Clock from MADI on BNC; the given meters and video.
std::string PresetText(int count, const std::string& meters, int videoCage)
{
    return "{\"Count\":" + std::to_string(count) +
           R"(,"Clusters":[{"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Main"}],)"
           R"("MeterSet":{)" + meters + "}," +
           R"("SystemClockSource":{"Type":"MADI","ConnectorType":"BNC","Cage":1,"Slot":0,"InputNo":1,"Pair":1},)"
           R"("VideoSource":{"Type":"SDI","ConnectorType":"BNC","Cage":)" + std::to_string(videoCage) +
           R"(,"Slot":0,"InputNo":1}})";
}

std::string CardStatus(uint32_t word)
{
    return "{\"Slot\":0,\"Cage\":2,\"ConnType\":2,\"Status\":" + std::to_string(word) + "}";
}

class RackdProbeStatusTest : public cRackdProcessTest
{
protected:
    // A probe document for the input whose first matrix meter is meterNo,
    // with these words and texts.
    static std::function<bool(const ObservedMessage&)> Probe(uint32_t meterNo, uint32_t word, uint32_t videoWord,
                                                             const char* text, const char* videoText)
    {
        return [=](const ObservedMessage& m) {
            if (m.Topic() != "HwmProbeSDIStatus-1")
                return false;
            rapidjson::Document d;
            d.Parse(m.Body().c_str());
            return !d.HasParseError() && d.IsObject() && d.HasMember("SDIMeterNo") &&
                   d["SDIMeterNo"].GetUint() == meterNo && d["EncodedStatus"].GetUint() == word &&
                   d["VidEncodedStatus"].GetUint() == videoWord && d["ClkSrcLockStatus"].GetUint() == 1u &&
                   d["IsVideoEnabled"].GetBool() && d["PresetCount"].GetInt() == 1 &&
                   std::string(d["SignalStatusStr"].GetString()) == text &&
                   std::string(d["VidSignalStatusStr"].GetString()) == videoText;
        };
    }
};

TEST_F(RackdProbeStatusTest, OptionCardWordReachesTheProbeDocumentsOfTheMatrixInputAndItsVideo)
{
    StartRackd({{}, Profile(5, 0)});
    if (HasFatalFailure())
        return;
    Simboard("set fpga lock-madi 1");
    Simboard("set fpga lock-sdi 1 1");
    Simboard("set fpga sdi-status 1 " + std::to_string(k3g1080p50));
    Simboard("set fpga lock-sdi 3 1");
    ASSERT_TRUE(ResendUntil([&] { (void)peers.supervisor.PublishSysStatus("Okay"); },
                            [&] { return observer.Count(TopicIs("HwmProbesConf")) > 0; }, kTimeout, Millis(300)));
    ASSERT_TRUE(peers.appServer.PublishUntil(
        "AppPresetConfiguration", PresetText(1, Meter(1, "SDI", 1, 1) + Meter(2, "SDI", 1, 2), 2),
        [&] { return observer.Count(TopicIs("HwmSignalStatus")) > 0; }, kTimeout, Millis(2500)))
        << rackd.Describe();

    // The matrix: meter 1 MADI, meters 2-3 on cage 2 (crosspoint 1), meter 4
    // and the video on cage 3 (crosspoint 3, the card's input).
    const std::string matrix =
        PresetText(7, Meter(1, "MADI", 1, 1) + Meter(2, "SDI", 2, 1) + Meter(3, "SDI", 2, 2) + Meter(4, "SDI", 3, 1), 3);
    ASSERT_TRUE(peers.appServer.PublishUntil(
        "AppProbeIOMatrixStream-1", matrix,
        [&] { return observer.Count(TopicIs("HwmProbeSDIStatus-1")) > 0; }, kTimeout, Millis(2500)))
        << rackd.Describe();

    ASSERT_TRUE(peers.optionCard.PublishUntil(
        "MXOptSDIStatus", CardStatus(kHd1080i5994),
        [&] { return observer.Count(Probe(4, kHd1080i5994, kHd1080i5994, "HD/1080i/59.94Hz", "HD/1080i/59.94Hz")) > 0; },
        kTimeout, Millis(1000)))
        << rackd.Describe();
    EXPECT_TRUE(observer.WaitFor(Probe(2, k3g1080p50, kHd1080i5994, "3G/1080p/50.00Hz", "HD/1080i/59.94Hz"), kTimeout)
                    .has_value())
        << "the other input carries the card's input as the matrix's video";

    const size_t from = observer.Messages().size();
    ASSERT_TRUE(peers.optionCard.PublishUntil(
        "MXOptSDIStatus", CardStatus(kHd1080p25),
        [&] {
            return observer.Count(Probe(4, kHd1080p25, kHd1080p25, "HD/1080p/25.00Hz", "HD/1080p/25.00Hz")) > 0;
        },
        kTimeout, Millis(1000)))
        << rackd.Describe();
    EXPECT_TRUE(
        observer.WaitFor(Probe(2, k3g1080p50, kHd1080p25, "3G/1080p/50.00Hz", "HD/1080p/25.00Hz"), kTimeout, from)
            .has_value())
        << "a new video word reports every input again";
    EXPECT_TRUE(rackd.Running());
}

} // namespace
