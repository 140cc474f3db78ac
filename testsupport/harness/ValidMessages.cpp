/*
 * Keeps one example message per topic, for feeding programs input of the form they expect.
 * MakeTable fills a map once: most entries for the hardware managers are derived from the
 * conformance tables by SampleOf, the others are written out as JSON or packed into binary frames.
 * ValidMessageFor looks a topic up by exact name first and then by the longest family prefix, and
 * ValidMessageLookup offers the same through out parameters. The frames do not include the topic
 * itself.
 */
#include "harness/ValidMessages.h"

#include "harness/CarddConformance.h"
#include "harness/RackdConformance.h"

#include "MqNames.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace harness {

namespace {

using namespace mqnames;

// A value of the shape, as its writer could send it: numbers 1, texts the
// first allowed one (or a plain word), every optional member there, arrays
// of their least length (at least one element).
std::string SampleOf(const JsonShape& shape)
{
    using K = JsonShape::Kind;
    // Recursion follows the shape tree and ends at numbers, Bool and String. An object with a Uint
    // named Value and a Bool named Mute gives {"Value":1,"Mute":true}. A kind without a case would
    // reach the "null" at the end.
    switch (shape.kind) {
    case K::Int:
    case K::Uint:
    case K::Number: return "1";
    case K::Bool: return "true";
    // Texts go between the quotes unescaped, as member names do below, so a shape's texts and
    // names must not contain a quote or a backslash.
    case K::String: return "\"" + (shape.texts.empty() ? std::string("Valid") : shape.texts.front()) + "\"";
    case K::Object: {
        std::string text = "{";
        // A size above 1 means that something already follows the opening brace, so the first
        // member gets no comma before it.
        for (const JsonMember& m : shape.members)
            text += (text.size() > 1 ? "," : "") + ("\"" + m.name + "\":") + SampleOf(*m.shape);
        return text + "}";
    }
    case K::Array: {
        std::string text = "[";
        // A minimum of 0 is raised to 1 so that the sample shows an element, while a minimum of 4,
        // as for the SFP cages, gives four equal elements. maxItems still limits the loop: a
        // maximum of 0 gives [].
        const size_t n = shape.minItems > 0 ? shape.minItems : 1;
        for (size_t i = 0; i < n && i < shape.maxItems; ++i)
            text += (i > 0 ? "," : "") + SampleOf(*shape.element);
        return text + "]";
    }
    // There has to be at least one choice, as front() on an empty list is undefined. The order of
    // choices in a conformance table therefore decides which form is sampled.
    case K::AnyOf: return SampleOf(*shape.choices.front());
    }
    return "null";
}

// Copies the bytes as they lie in memory, so the frame is little-endian on a little-endian host:
// Le16(1200), 0x04B0, gives the bytes B0 04.
std::string Le16(int16_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
std::string Le64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

// 16 levels in hundredths of a dB, falling from -6 dB.
std::string Levels(int16_t first)
{
    // Levels(-600) runs -600, -700 and so on to -2100, which is first - 100 * 15; Levels(-1200)
    // ends at -2700. The sum is computed as int, hence the cast back to the two bytes a level
    // takes.
    std::string frame;
    for (int m = 0; m < 16; ++m)
        frame += Le16(static_cast<int16_t>(first - 100 * m));
    return frame;
}

// The meter-data message (MqMeterData.h): peaks, averages, the phase mask,
// the clock lock, the valid sources and the preset count.
std::vector<std::string> MeterData()
{
    // The lengths are those of kMeterDataFrames: 16 levels of 2 bytes make 32, and an Le32 makes
    // 4. In the phase mask 0x5 sets bits 0 and 2; 0xFFFF sets the low 16 bits, as many as there
    // are meters.
    return {Levels(-600), Levels(-1200), Le32(0x5), Le32(1), Le32(0xFFFF), Le32(2)};
}

// A loudness result (MqLoudnessData.h): the eight readings and the card's
// three trailing values (a reader of the main board's takes the first nine).
std::vector<std::string> LoudnessData()
{
    // Gives eleven frames of two bytes: the readings run from -231 to -130, and 1, 0 and 1 follow.
    // A reader that takes nine stops after the first of these three.
    std::vector<std::string> frames;
    for (int16_t v : {-231, -232, -233, -234, 45, -236, -120, -130, 1, 0, 1})
        frames.push_back(Le16(v));
    return frames;
}

// The unit's preset as the application server sends it: 16 meters on SDI
// input 1 in eight stereo clusters, the clock on the same input, a video
// and a Dolby source, names and the decoder settings.
std::string Preset()
{
    std::string clusters, meters;
    // Cluster c starts at meter 2 * c + 1: c = 0 gives 1 and c = 7 gives 15, so eight clusters of
    // two cover meters 1 to 16 without overlap. A change to the number of clusters needs the same
    // change in the meter loop.
    for (int c = 0; c < 8; ++c)
        clusters += std::string(c ? "," : "") + "{\"FirstMeter\":" + std::to_string(2 * c + 1) +
                    ",\"NumberOfMeters\":2,\"MuteOnPresetRecall\":false,\"Type\":\"Stereo\",\"Name\":\"Programme " +
                    std::to_string(c + 1) + "\"}";
    // The member names are the meter numbers, which double as the channel. Odd meters are Left and
    // even ones Right, so a stereo cluster gets one of either: the first has meters 1 and 2.
    for (int m = 1; m <= 16; ++m)
        meters += std::string(m > 1 ? "," : "") + "\"" + std::to_string(m) +
                  "\":{\"Speaker\":\"" + (m % 2 ? "Left" : "Right") + "\",\"VolumeDb\":0,\"Source\":{\"Channel\":" +
                  std::to_string(m) +
                  ",\"Type\":\"SDI\",\"ConnectorType\":\"BNC\",\"InputNo\":1,\"Cage\":1,\"Slot\":0}}";
    // Count is 2, the value MeterData sends as its preset count; keep the two equal when either
    // changes.
    return "{\"Clusters\":[" + clusters + "],\"MeterSet\":{" + meters +
           "},\"SystemClockSource\":{\"Type\":\"SDI\",\"ConnectorType\":\"BNC\",\"Pair\":1,\"InputNo\":1,\"Cage\":1,"
           "\"Slot\":0},\"VideoSource\":{\"Type\":\"SDI\",\"ConnectorType\":\"BNC\",\"InputNo\":1,\"Cage\":1,\"Slot\":0,"
           "\"StreamBitRate\":4000,\"StreamResolution\":\"1080i25\"},\"DolbyInputSource\":{\"Type\":\"SDI\","
           "\"ConnectorType\":\"BNC\",\"Pair\":1,\"InputNo\":1,\"Cage\":1,\"Slot\":0},\"Count\":2,\"PubTS\":1700000000,"
           "\"Name\":{\"Preset\":\"Preset 1\",\"Program\":\"Programme\",\"Group\":\"Unit\"},\"DolbyDecoderConf\":{"
           "\"DecoderConfig\":{},\"DDPlusConfig\":{\"CompressionMode\":\"Line\",\"CompressionCut\":0,"
           "\"CompressionBoost\":0},\"ED2Config\":{\"AudioPresentation\":0},\"IsDecModulePresent\":true,"
           "\"DecModuleStatus\":\"Okay\"}}";
}

// A Dolby decoder status (MqDolbyDecoderStatus.h): decoding Dolby Digital
// Plus, one programme, 5.1.
std::string DecoderStatus()
{
    // Zero-filled, so bytes not set below read as zero. The replace calls take out as many bytes
    // as they put in, 8 for "Decoding" and 5 for "DPlus", which keeps the record at 56 bytes and
    // the later offsets in place. A word of another length needs its count changed too.
    std::string record(56, '\0');
    record.replace(0, 8, "Decoding");
    record.replace(16, 5, "DPlus");
    record[32] = 1;
    record[33] = 1;
    // The 32-bit values go to offsets 36, 40 and 48; bytes 44 to 47 and 52 to 55 keep their zeros.
    record.replace(36, 4, Le32(4));
    record.replace(40, 4, Le32(0));
    record.replace(48, 4, Le32(7));
    return record;
}

// family tells ValidMessageFor that the name also stands for topics that merely begin with it.
// Without it the name has to match exactly.
struct Entry
{
    ValidMessage message;
    bool family = false; // the topic is a prefix of numbered topics
};

using Table = std::map<std::string, Entry>;

// Wraps the text as a message of one frame. The assignment replaces an earlier entry, so the last
// call for a topic wins.
void Json(Table& t, const std::string& topic, std::string text, bool family = false)
{
    t[topic] = {{{std::move(text)}, false}, family};
}

// The number and order of the frames have to be what the reader expects, since nothing here
// compares them with a conformance table.
void Binary(Table& t, const std::string& topic, std::vector<std::string> frames, bool family = false)
{
    t[topic] = {{std::move(frames), true}, family};
}

// The states a hardware manager publishes, as samples of its table.
void States(Table& t, const cConformanceTable& table, const std::vector<std::string>& topics)
{
    // A topic that is missing from the table or has a binary payload is passed over silently; a
    // lookup then finds nothing unless another entry or a family covers it. The row's prefix flag
    // becomes the family flag, so prefix rows still match by prefix.
    for (const std::string& topic : topics) {
        const MessageFormat* f = table.Find(topic);
        if (f != nullptr && f->payload == MessageFormat::Payload::Json)
            Json(t, topic, SampleOf(*f->shape), f->prefix);
    }
}

// Builds the whole map, grouped by sender. The JSON written out here is not checked against a
// shape, so a change in what a program reads has to be followed by hand, while entries made by
// States follow their tables.
Table MakeTable()
{
    Table t;
    // The supervisor: a command the programs take and do not act on (9
    // and 100 end them), and the system's state.
    Json(t, kTopicHbAppCmd, R"({"Command":1})");
    Json(t, kTopicHbSysStatusEvent, R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Okay"}})");

    // The application server.
    Json(t, kTopicAppPresetConfiguration, Preset());
    // Filed as a family, so the numbered probe topics get the same document as the unit's own
    // preset.
    Json(t, kTopicAppProbeIOMatrixStreamPrefix, Preset(), true);
    Json(t, kTopicAppSysAudioClockRef, R"({"Type":"SDI","ConnectorType":"SFP","Pair":1,"InputNo":1,"Cage":2,"Slot":0})");
    Json(t, kTopicAppVolume, R"({"Value":512,"ValueInPrcnt":50,"Mute":false})");
    Json(t, kTopicGPIVolumeSettings, R"({"Value":307,"ValueInPrcnt":30,"Mute":false})");
    Json(t, kTopicAppBalance, R"({"Value":600,"ValueInPrcntForLeft":5865})");
    Json(t, kTopicAppSpeakerOptions,
         R"({"DelayMs":20,"TrebleDb":2,"BassDb":-3,"VolumeReference":-20,"AlwaysOn":1,"LowCutOn":true,)"
         R"("OriginFromFp":false,"SpeakerMute":"Never Mute"})");
    Json(t, kTopicAppUnitSettings,
         R"({"Brightness":80,"VideoLCDBrightness":70,"RetainUserMutes":false,"AesTermination":true,)"
         R"("8MetersMode":false,"RotarySourceSelect":true,"OSDVideoInfo":true,"HDMISettings":{"HdmiDisplay":true,)"
         R"("UseEdid":true,"PixelFormat":"RGB","HDMIOutput":"LeftLCD"}})");
    Json(t, kTopicAppAudioOutputConfiguration, R"({"DB25":"AlwaysMute","XLR":"Prefade","OriginFromFp":false})");
    Json(t, kTopicAppAnalogReference, R"({"ReferenceLevel":{"Analog":4,"Digital":-20},"OriginFromFp":false})");
    Json(t, kTopicAppSetLoudnessCluster, R"({"ClusterId":2,"MeterSet":0,"CmdTS":11,"UserID":4,"OriginFromFp":false})");
    Json(t, kTopicAppLoudnessCmd, R"({"Command":"Start","MeterSet":0,"CmdTS":12,"UserID":4})");
    const char* configuration = R"({"LraWindow":10,"LoudnessStandard":"EBU R128","LoudnessWindow":"Short Term",)"
                                R"("ClusterId":2,"AlarmTolerance":3,"Alarm":"Both","ReferenceLevel":-23,)"
                                R"("Mode":"StartStop","LoudnessWindowTime":5,"UserID":9,"OriginFromFp":false})";
    // One configuration text serves two entries, the unit's by exact name and the probes' by
    // prefix, so an edit to it reaches both.
    Json(t, kTopicAppSetLoudnessConfiguration, configuration);
    Json(t, kTopicAppProbeSetLuConfPrefix, configuration, true);
    Json(t, kTopicAppDolbyZoomPair, R"({"Pair":2})");
    Json(t, kTopicAppStreamInfo, R"({"Start":true,"ClusterId":2,"MeterSet":0,"CmdTS":7,"UserID":1})");
    Json(t, kTopicAppVolumeScaleType, R"({"ScaleType":"Scale-2","ApplyDimOnVolumePress":true,"DimValue":30,)"
                                      R"("VBassValue":50})");
    // Nonzero gains sit at both ends of the list, so a reader that reverses it or cuts it short
    // gives a visibly different result.
    Json(t, kTopicFpChannelGainDb, R"({"ChannelGain":[6,-12,0,0,0,0,0,0,0,0,0,0,0,0,0,3]})");
    Json(t, kTopicAppSfpIpSettings,
         R"({"SfpCageNo":1,"IP":"10.0.0.2","Netmask":"255.255.255.0","Gateway":"10.0.0.1"})");
    Json(t, kTopicAppSfpLoadFirmWare, R"({"SfpCageNo":1,"ElementId":1,"MakeDefault":false})");
    Json(t, kTopicAppSfpPTPSettings, R"({"PTPMode":"Unicast","DomainNumber":4,"SfpCageNo":1})");
    Json(t, kTopicAppSfpModuleConfStatus, R"({"SfpCageNo":1,"Enable":true})");
    Json(t, kTopicMXProbeInputDataCmd, R"({"Enable":true})");
    Json(t, kTopicMXProbeOptInputDataCmd, R"({"Enable":true})");
    Json(t, kTopicAppNAInputSignal, R"({"MuteNA":true})");

    // The front panels, to the hardware manager and to each other.
    Json(t, kTopicFpReqMuteSettings, R"({"MuteSettings":[0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,1]})");
    Json(t, kTopicFpSwitchVideo, R"({"ShowVideo":true})");
    Json(t, kTopicFpSpeakerAssign, R"({"SpeakerRoutes":[1,2,3,4,5,6,7,8,1,2,1,2,1,2,1,2]})");
    Json(t, kTopicDolbyZoomPair, R"({"Pair":3})");
    // The four GPI requests carry an empty object: the topic alone says what is asked.
    Json(t, kTopicGPIMuteReq, "{}");
    Json(t, kTopicGPIUnmuteReq, "{}");
    Json(t, kTopicGPIDimReq, "{}");
    Json(t, kTopicGPIUndimReq, "{}");

    Json(t, kTopicAppIOMXLoudnessCmdPrefix, R"({"Command":"Start","ClusterId":1,"MeterSet":1,"CmdTS":12,"UserID":4})",
         true);
    // What the application server sends the front panels besides.
    Json(t, kTopicAppSettings, R"({"MenuOnVideo":true,"EnableLogUSB":false,"OriginFromFp":false})");
    Json(t, kTopicAppHwInformation, R"({"HwInformation":{"0":{"SerialNumber":"42","BootId":3}}})");
    // The first preset carries Favorite and the second leaves it out, so a reader of this sample
    // meets both kinds of entry.
    Json(t, kTopicAppAvailableGroups, R"({"Groups":[{"Id":1,"Name":"News","Presets":[{"Name":"Studio A","Id":3,)"
                                      R"("Favorite":1},{"Name":"Studio B","Id":4}]}]})");
    Json(t, kTopicAppDolbyDecoderSettings,
         R"({"DecoderConfig":{"SpeakerConfig":"5.1","StereoDownMixMode":"LoRo","VisualiserView":"Front View",)"
         R"("AtmosDecode":true,"SurroundMix":true},"DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.25,)"
         R"("CompressionBoost":3},"ED2Config":{"AudioPresentation":2},"LoudnessConfig":{"Preset":"EBU",)"
         R"("SpeechThreshold":15,"DialogueIntelligence":false},"IsDecModulePresent":true,"DecModuleStatus":"Okay"})");
    Json(t, kTopicAppMeterScalesSelect, R"({"Scale":"EBU","Ballistics":{"Float":"PPM","Bar":"VU"},"RedBouandry":-9,)"
                                        R"("YellowBouandry":-18,"OriginFromFp":false})");
    Json(t, kTopicAppMuteClusters, R"({"ClusterId":2,"Mute":true})");
    Json(t, kTopicAppSoloCluster, R"({"ClusterId":2,"ClusterSolo":true})");
    Json(t, kTopicAppSoloMute, R"({"ClusterId":2,"Mute":false})");
    Json(t, kTopicAppMenuInfo, R"({"FpLocked":false,"FpDisabled":false,"AlwaysAsk":false,"Passcode":"2580",)"
                               R"("Main":{"Pages":[{"Name":"Network Settings","isLocked":true}]}})");
    // The system services.
    Json(t, kTopicAppNotification, R"({"Level":30,"Title":"Input","Msg":"SDI input 1 lost its signal",)"
                                   R"("ShortMessage":"SDI 1 lost","OnMetersPage":true,"DisplayTimeSecs":10})");
    Json(t, kTopicSysNetworkSettings, R"({"Iface":"eth0","Mac":"00:11:22:33:44:55","IpAddress":"169.254.2.2",)"
                                      R"("Netmask":"255.255.0.0","Gateway":"0.0.0.0","Dns":"0.0.0.0","Dhcp":false,)"
                                      R"("OriginFromFp":false})");
    Json(t, kTopicSysSoftwareSettings, R"({"SystemVersion":"4.2.0","ValidState":true,"Cards":[]})");
    Json(t, kTopicSiSystemUpdate, R"({"VersionOnUnit":{"Version":"4.2.0","VersionFloat":4.2},"AvailablePackages":[)"
                                  R"({"PackageDesc":"Unit","PackageFileName":"unit-4.3.pkg","PackageVersion":"4.3.0"}],)"
                                  R"("Message":"Up to date"})");

    // What the front panels tell each other (the peer endpoints).
    Json(t, kTopicSwitch, R"({"AppName":"Codecview","Show":true,"SourceAppName":"Touchdeck"})");
    Json(t, kTopicMeterScale, R"({"Scale":2})");
    Json(t, kTopicParamSourceName, R"({"SourceAppName":"Touchdeck"})");
    Json(t, kTopicSourceMeterSet, R"({"MeterSet":1,"SetSourceChanConfig":true})");
    Json(t, kTopicSetNumberOfMetersToShow, R"({"NumMeters":16})");
    Json(t, kTopicFpResetDolbyGrid, R"({"ResetDolbyGrid":true})");
    Json(t, kTopicFpSetDolbyVisualView, R"({"VisualiserView":"Top View"})");
    Json(t, kTopicDolbyExit, "{}");
    Json(t, kTopicFpRecallLastSource, R"({"SourceType":"SDI"})");
    Json(t, kTopicFpSpeakerRoute, R"({"SpeakerRoutes":[1,2,3,4,5,6,7,8,1,2,1,2,1,2,1,2],"IsDolbySpkrAssgn":false,)"
                                  R"("DoPublish":true})");
    Json(t, kTopicFpChannelGainFlag, R"({"ChannelGainFlag":true,"ChannelGainDB":3})");
    Json(t, kTopicFpSetLoudnessCluster, R"({"ClusterId":2})");
    Json(t, kTopicDolbyFpControl, R"({"DeProgramSelect":1})");
    Json(t, kTopicDolbyED2FpControl, R"({"ED2PresentationSelect":1})");
    Json(t, kTopicDolbyFpLoudness, R"({"LoudnessReset":true})");
    Json(t, kTopicFpSetDolbyProgram, R"({"DeProgramSelect":1})");
    Json(t, kTopicCodecviewEd2Presentation, R"({"ED2PresentationSelect":1})");
    Json(t, kTopicCodecviewLoudness, R"({"LoudnessReset":true})");
    Json(t, kTopicSoloCluster, R"({"ClusterId":2,"ClusterSolo":true})");
    Json(t, kTopicSoloChannel, R"({"ChannelId":3,"ChannelSolo":true})");
    Json(t, kTopicEventLoudnessCluster, R"({"LoudnessActivate":true})");
    Json(t, kTopicFpSetLoudPeerCluster, R"({"ClusterId":2})");
    Binary(t, kTopicDolbyDecoderStatus, {DecoderStatus()});

    // The hardware managers' states.
    States(t, *RackdStatesTable(),
           {kTopicHwmVolume, kTopicHwmBalance, kTopicHwmEncoderRightTop, kTopicHwmEncoderRightBottom,
            kTopicHwmEncoderLeftTop, kTopicHwmEncoderLeftBottom, kTopicHwmProbesConf, kTopicHwmHeadPhoneStatus,
            kTopicHwmSfpWriteReqStatus, kTopicHwmSfpFlowStatus, kTopicHwmSignalStatus,
            kTopicHwmDolbyDetectionStatus,
            kTopicIomxDolbyDetectionStatus, kTopicIomxDolbyDetectionStatusRepub, kTopicHwmDlbZoom,
            kTopicHwmDlbZoomUpdate, kTopicGlblSrcStatus, kTopicDispMtrs2FpgaMtrs, kTopicHwmVersionInfo,
            kTopicHwmZORVIKOptCardInfo, kTopicHwmStreamingStatus, kTopicHwmLoudnessCmd,
            kTopicHwmSetLoudnessCluster, kTopicHwmSetLoudnessConfiguration, "IOMXHwmLoudnessCmd_1",
            "IOMXHwmSetLoudnessCluster_1", "IOMXHwmSetLoudnessCluster_Repub_1", "IOMXHwmSetLoudnessConfiguration_1",
            "IOMXHwmSetLoudnessConfiguration_Repub_1"});
    // The table is a temporary that lives until the end of the statement. That is enough, because
    // States stores finished texts and no pointers into the table.
    States(t, *CarddStatesTable(), {kTopicMXOptSDIStatus});
    // The probes' SDI status, and the status document the loudness
    // programs and Cardd subscribe (not theirs to read): the same form.
    const auto rackd = RackdStatesTable();
    // The sample comes from the row numbered 1 but is filed under the bare prefix as a family, so
    // a topic ending in 2 gets it as well.
    Json(t, kTopicHwmProbeSDIStatusPrefix,
         SampleOf(*rackd->Find(std::string(kTopicHwmProbeSDIStatusPrefix) + "1")->shape), true);
    // The card's loudness program republishes the probe's command as the
    // main board's manager sends it.
    Json(t, "IOMXHwmLoudnessCmd_Repub_1", SampleOf(*rackd->Find("IOMXHwmLoudnessCmd_1")->shape));
    Json(t, kTopicHwmStatusOrRequest, SampleOf(*rackd->Find(kTopicHwmSignalStatus)->shape));
    // Filed by hand because States skips binary rows. Le32 gives the four bytes that the
    // conformance row asks for.
    Binary(t, kTopicHwmDlbZoomVideoLinesBin, {Le32(1125)});
    Binary(t, kTopicMeterData, MeterData());
    Binary(t, kTopicProbeMeterDataPrefix, MeterData(), true);
    Binary(t, kTopicLoudnessData, LoudnessData());
    // Raw loudness blocks: a true peak and a power sum; the probe's per
    // meter (MqProbeLuRawData.h): 16 peaks, 16 sums, the preset count.
    Binary(t, kTopicLoudnessDspData, {Le16(1200), Le64(123456789)});
    // Covers the probes' numbered topics, "IOMXLoudnessDspData_1" among them, with the 2 and 8
    // byte frames listed in kLoudnessFrames.
    Binary(t, "IOMXLoudnessDspData_", {Le16(1200), Le64(123456789)}, true);
    std::string peaks, sums;
    // Both strings grow in step: peaks ends at 16 * 4 = 64 bytes and sums at 16 * 8 = 128. Meter m
    // holds 1200 + m and 123456789 + m, so values read for the wrong meter stand out.
    for (int m = 0; m < 16; ++m) {
        peaks += Le32(1200 + m);
        sums += Le64(123456789 + m);
    }
    Binary(t, kTopicProbeLuRawDataPrefix, {peaks, sums, Le32(2)}, true);
    return t;
}

} // namespace

std::optional<ValidMessage> ValidMessageFor(const std::string& topic)
{
    // Built on the first call, which the language guards against concurrent callers, and kept
    // until the program ends. First use also keeps it clear of the order in which static objects
    // of different files are set up.
    static const Table table = MakeTable();
    const auto exact = table.find(topic);
    // An exact name beats a family, so a numbered topic with an entry of its own keeps it.
    if (exact != table.end())
        return exact->second.message;
    // The longest family the topic belongs to.
    const Entry* best = nullptr;
    size_t length = 0;
    // Several families may fit, and the longest wins whatever the order of the map: with families
    // "A_" and "A_B_", topic "A_B_1" gets the second. A topic shorter than the name cannot match,
    // since compare then sees unequal lengths. best points into the static table, so it stays
    // valid after the loop.
    for (const auto& [name, entry] : table) {
        if (entry.family && name.size() > length && topic.compare(0, name.size(), name) == 0) {
            best = &entry;
            length = name.size();
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return best->message;
}

// Leaves both outputs untouched when it returns false, so the caller has to test the result before
// using them. On success they are written without a null test, so both pointers must be valid.
bool ValidMessageLookup(const std::string& topic, std::vector<std::string>* frames, bool* binary)
{
    const std::optional<ValidMessage> valid = ValidMessageFor(topic);
    if (!valid)
        return false;
    *frames = valid->frames;
    *binary = valid->binary;
    return true;
}

} // namespace harness
