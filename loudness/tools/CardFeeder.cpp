#include "CardFeeder.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "PowerScale.h"

namespace {

// Cluster 1 is a stereo programme: meter 1 Left and meter 2 Right, embedded
// SDI channels 1 and 2.
constexpr const char* kPreset = R"({"Clusters":[
  {"FirstMeter":1,"NumberOfMeters":2,"MuteOnPresetRecall":false,"Type":"Stereo","Name":"Programme"}],
 "MeterSet":{
  "1":{"Speaker":"Left","Source":{"Channel":1,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}},
  "2":{"Speaker":"Right","Source":{"Channel":2,"Type":"SDI","ConnectorType":"BNC","Cage":0,"Slot":1,"InputNo":1}}},
 "SystemClockSource":{"Type":"SDI","ConnectorType":"BNC","Pair":1,"InputNo":1,"Cage":0,"Slot":1},
 "Count":1})";

// The second channel's peak sits a little below the first's.
constexpr double kRightPeakOffset = -0.7;
// The card follows a slightly different phrase than the main board.
constexpr double kPhase = 7.0;

} // namespace

cCardFeeder::cCardFeeder(double targetLufs) : cBoardFeeder("card", "Cardloud", targetLufs, kPhase) {}

std::string cCardFeeder::ResultEndpointOfCardloud()
{
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), mqnames::kMeterSetClusterSuffixFormat, kMeterSet, kCluster);
    const std::string name = mqnames::kProbeLc1LoudnessDataPubPrefix + std::string(suffix);
    return MqIpcEndpoint(name.c_str());
}

bool cCardFeeder::BindPeers()
{
    if (!mAppServer.BindTcp(mqnames::kOptionCardAddress, mqnames::kAppServerPort)) {
        msError = mAppServer.Error();
        return false;
    }
    return true;
}

std::string cCardFeeder::RawName() const
{
    return mqnames::MeterSetIpcName(mqnames::kProbeLuRawDataPubPrefix, kMeterSet);
}

std::string cCardFeeder::RawTopic() const
{
    return mqnames::kTopicProbeLuRawDataPrefix + std::to_string(kMeterSet);
}

void cCardFeeder::SetBlock(const ProgrammeBlock_t& block)
{
    // Left and right each carry half the programme's power.
    const uint64_t total = BlockPower(block.loudness, cPowerScale::kCardC);
    CardBlock_t raw{};
    raw.powers[0] = total / 2;
    raw.powers[1] = total - total / 2;
    raw.peaks[0] = PeakSample(block.truePeak);
    raw.peaks[1] = PeakSample(block.truePeak + kRightPeakOffset);
    raw.presetCount = 1;
    mRaw.SetCardBlock(raw);
}

void cCardFeeder::SendStartCommands()
{
    mAppServer.Publish(mqnames::kTopicMXProbeOptInputDataCmd, R"({"Enable":true})");
    mAppServer.Publish(mqnames::kTopicAppProbeIOMatrixStreamPrefix + std::to_string(kMeterSet), kPreset);
}
