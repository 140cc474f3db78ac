/*
 * Supplies the card-specific parts of the feeder: the endpoints, a 16-meter raw block with a
 * stereo programme on the first two meters, and the JSON preset that assigns those meters. The
 * base class asks for a block every 100 ms and for the start commands whenever valid readings are
 * absent. Block and preset must agree on the meters: array entries 0 and 1 are meters "1" and "2".
 */
#include "CardFeeder.h"

#include "MqEndpoint.h"
#include "MqNames.h"
#include "MqPreset.h"
#include "PowerScale.h"
#include "ProbeDataSwitch.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// SDI input 1 in slot 1 of cage 0; a pair for the clock source.
void SdiInput(Writer& w, bool pair)
{
    using namespace mqpreset;
    // Writes members only, so the caller must have an object open and must close it. The pair form
    // differs in adding kPair and in placing the input number before the cage.
    w.Key(kType);
    w.String("SDI");
    w.Key(kConnectorType);
    w.String("BNC");
    if (pair) {
        w.Key(kPair);
        w.Int(1);
        w.Key(kInputNo);
        w.Int(1);
    }
    w.Key(kCage);
    w.Int(0);
    w.Key(kSlot);
    w.Int(1);
    if (!pair) {
        w.Key(kInputNo);
        w.Int(1);
    }
}

void MeterOnSdi(Writer& w, const char* name, const char* speaker, int channel)
{
    using namespace mqpreset;
    w.Key(name);
    w.StartObject();
    w.Key(kSpeaker);
    w.String(speaker);
    w.Key(kSource);
    w.StartObject();
    w.Key(kChannel);
    w.Int(channel);
    SdiInput(w, false);
    w.EndObject();
    w.EndObject();
}

// The second channel's peak sits a little below the first's.
constexpr double kRightPeakOffset = -0.7;
// The card follows a slightly different phrase than the main board.
constexpr double kPhase = 7.0;

} // namespace

// The writer needs every start matched by its end, in nesting order, for the text to be complete
// JSON. The result is copied into a string before the local buffer goes away.
std::string cCardFeeder::StereoPreset()
{
    using namespace mqpreset;
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key(kClusters);
    w.StartArray();
    w.StartObject();
    w.Key(kFirstMeter);
    w.Int(1);
    w.Key(kNumberOfMeters);
    w.Int(2);
    w.Key(kMuteOnPresetRecall);
    w.Bool(false);
    w.Key(kType);
    w.String("Stereo");
    w.Key(kClusterName);
    w.String("Programme");
    w.EndObject();
    w.EndArray();
    w.Key(mqpreset::kMeterSet); // not the feeder's own kMeterSet
    w.StartObject();
    MeterOnSdi(w, "1", "Left", 1);
    MeterOnSdi(w, "2", "Right", 2);
    w.EndObject();
    w.Key(kSystemClockSource);
    w.StartObject();
    SdiInput(w, true);
    w.EndObject();
    w.Key(kCount);
    w.Int(1);
    w.EndObject();
    return out.GetString();
}

// The phase is in seconds: the card's level modulation at block 0 is what the main board's reaches
// at block 70.
cCardFeeder::cCardFeeder(double targetLufs) : cBoardFeeder("card", "Cardloud", targetLufs, kPhase) {}

// Static, so the watch mode can find the readings without creating a feeder.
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
        // Copied because Error() in the base class reports only msError.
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
    // Zero-initialised, so the other 14 meters carry no peak or power.
    CardBlock_t raw{};
    raw.powers[0] = total / 2;
    // Taking the remainder keeps the sum exact for odd totals: 7 splits into 3 and 4.
    raw.powers[1] = total - total / 2;
    raw.peaks[0] = PeakSample(block.truePeak);
    // The offset is in dB: at a true peak of -20 the left sample is 3277 and the right 3023.
    raw.peaks[1] = PeakSample(block.truePeak + kRightPeakOffset);
    raw.presetCount = 1;
    mRaw.SetCardBlock(raw);
}

void cCardFeeder::SendStartCommands()
{
    // The data switch goes out before the preset that starts the measurement. Send results are not
    // checked here; the base class repeats both while no valid readings arrive.
    mAppServer.Publish(mqnames::kTopicMXProbeOptInputDataCmd, cProbeDataSwitch::Document(true).c_str());
    mAppServer.Publish(mqnames::kTopicAppProbeIOMatrixStreamPrefix + std::to_string(kMeterSet), StereoPreset().c_str());
}
