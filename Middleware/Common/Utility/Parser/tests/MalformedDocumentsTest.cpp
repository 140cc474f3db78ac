// Every text entry point of the settings parsers against hostile documents:
// each value of a valid document in turn replaced by values of every other
// JSON type, deep nesting, long texts and big arrays. The parsers must
// survive (the sanitizers watch) and keep their documented invariants.

#include "EmsetConfParser.h"
#include "EmsetSfpFirmwareLoadOptions.h"
#include "EmsetSfpIpSettings.h"
#include "JsonCreateLuMessages.h"
#include "JsonHelpers.h"
#include "JsonParseDolbyDecoderSettings.h"
#include "JsonParseHbMonMessages.h"
#include "JsonParseLuMessages.h"
#include "JsonParseMetersInfo.h"
#include "PresetParser.h"
#include "SettingsTestSupport.h"
#include "testsupport/CaptureStd.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using settingstest::NonObjectTexts;
using settingstest::PresetText;

namespace {

const char* kMark = "\x01HOSTILE\x01";

// Each entry is JSON source, so string values carry their own quotes. The numbers sit at type
// limits: 2147483648 and -2147483649 are one step outside the signed 32-bit range, and
// 18446744073709551615 is the largest unsigned 64-bit value. The long entries are a string of
// 100000 letters, arrays nested 20000 deep and an array of 2000 objects.
std::vector<std::string> HostileValues()
{
    std::string bigArray = "[";
    // The comma goes in front of every element but the first, so the array stays valid JSON and is
    // refused, if at all, for its size or type rather than its syntax.
    for (int i = 0; i < 2000; ++i)
        bigArray += std::string(i ? "," : "") + "{\"FirstMeter\":1,\"NumberOfMeters\":16}";
    bigArray += "]";
    return {
        "null", "true", "false", "0", "-1", "2147483648", "-2147483649", "18446744073709551615",
        "1.5", "-0.0", "1e300", "\"\"", "\"x\"", "\"Okay Processing Dolby SDI\"", "[]", "{}",
        "\"" + std::string(100000, 'A') + "\"", std::string(20000, '[') + std::string(20000, ']'),
        bigArray, "[1,\"a\",null,{},[]]",
    };
}

// Texts of doc with the n-th value (depth-first, members and elements) marked.
std::vector<std::string> MarkedVariants(const std::string& text)
{
    // For {"a":[1,2]} the walk numbers the root 0, the array 1 and its elements 2 and 3, so count
    // is 4 and three variants result: the array marked as a whole, then each element in turn. A
    // text that does not parse gives no variants.
    std::vector<std::string> out;
    rapidjson::Document base;
    if (!jsonhelpers::Parse(base, text.c_str()))
        return out;
    size_t count = 0;
    // The lambda calls itself, which is why it is held in a std::function captured by reference
    // instead of in an auto variable.
    std::function<void(rapidjson::Value&)> countNodes = [&](rapidjson::Value& v) {
        ++count;
        if (v.IsObject())
            for (auto& m : v.GetObject())
                countNodes(m.value);
        else if (v.IsArray())
            for (auto& e : v.GetArray())
                countNodes(e);
    };
    countNodes(base);
    // Counting starts at 1 because node 0 is the root; documents whose root is not an object come
    // from NonObjectTexts instead.
    for (size_t target = 1; target < count; ++target) {
        // Marking destroys the value it replaces, so every target starts from a freshly parsed
        // copy.
        rapidjson::Document doc;
        jsonhelpers::Parse(doc, text.c_str());
        size_t index = 0;
        // This must visit nodes in the same order as countNodes, or a target below count might
        // never be reached. Once a node is marked its children are gone, so the walk returns
        // without descending, and index has already passed target for the nodes that follow.
        std::function<void(rapidjson::Value&)> mark = [&](rapidjson::Value& v) {
            if (index++ == target) {
                v.SetString(kMark, doc.GetAllocator());
                return;
            }
            if (v.IsObject())
                for (auto& m : v.GetObject())
                    mark(m.value);
            else if (v.IsArray())
                for (auto& e : v.GetArray())
                    mark(e);
        };
        mark(doc);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        out.push_back(buffer.GetString());
    }
    return out;
}

// Runs check on every hostile variant of text and on the non-object texts.
void ForEachHostile(const std::string& text, const std::function<void(const std::string&)>& check)
{
    // The quotes belong to the search text, so the replacement removes the whole string token and
    // a number, array or null can stand in its place.
    const std::string marked = std::string("\"") + "\\u0001HOSTILE\\u0001" + "\"";
    std::vector<std::string> values = HostileValues();
    for (const std::string& variant : MarkedVariants(text)) {
        size_t at = variant.find(marked);
        // A variant without the marker would be passed on unchanged and test nothing, so the run
        // stops here.
        ASSERT_NE(at, std::string::npos);
        for (const std::string& value : values) {
            // Each value goes into a new copy, since replace overwrites the marker that the next
            // value needs. A text with 10 values below its root thus gives 10 variants times 20
            // hostile values, or 200 documents.
            std::string doc = variant;
            check(doc.replace(at, marked.size(), value));
        }
    }
    for (const auto& t : NonObjectTexts())
        check(t.text);
}

// The same, for parsers that print on standard output: what they print is
// dropped.
void ForEachHostileQuietly(const std::string& text, const std::function<void(const std::string&)>& check)
{
    testsupport::StdoutOf([&] { ForEachHostile(text, check); });
}

bool Terminated(const char* field, size_t size)
{
    // The search is bounded by the field size, so a field without a terminator gives false instead
    // of being read past its end, as strlen would do.
    return memchr(field, '\0', size) != nullptr;
}

// One parser takes all the documents in turn, so a refused document often follows an accepted one
// and the reset checks would catch values left over from it. A failing ASSERT leaves only the
// lambda, so the remaining variants still run.
TEST(MalformedDocuments, PresetModelIsEitherFilledOrReset)
{
    const std::string text = PresetText(R"("Name":{"Preset":"P"},"Count":1,"SDIOut":1,
        "DolbyInputSource":{"Type":"Dolby","Slot":1},"VideoSource":{"Type":"SDI",
        "StreamBitRate":5},"DolbyDecoderConf":{"DecoderConfig":{"SpeakerConfig":"5.1"},
        "DDPlusConfig":{"CompressionMode":"RF","CompressionCut":1,"CompressionBoost":1},
        "ED2Config":{"AudioPresentation":1},"IsDecModulePresent":true,"DecModuleStatus":"Ok"},
        "EmsetConfig":[{"Slot":0,"Cage":1,"Signals":{"Flows":{"Primary":[{"Flow":"Video",
        "NetworkSettings":{"SourceIP":"1.2.3.4"},"Filter":{"VLAN":true}}]},"Reference":{},
        "PTP":{"RequestTS":1}}}],
        "AudioOutputRouting":{"0":{"XLR":{"Analog":{"Pairs":[{"Pair":1,"SpeakerMix":true,
        "SoloMute":true,"HeadphoneMute":true,"VolumeControl":true,"OutputChannels":[
        {"OutputTrimDb":0,"Speaker":"Left","MeterSources":[1,2]}]}]}}}})");
    cPresetParser preset(16);
    cEmsetConfParser emset;
    int accepted = 0, refused = 0;
    ForEachHostileQuietly(text, [&](const std::string& doc) {
        if (preset.ParsePreset(doc.c_str(), true, false, 0, &emset)) {
            ++accepted;
        } else {
            // A refusal must leave the defaults behind: no clock type, an empty name, speaker
            // configuration "2.0" and no valid clusters.
            ++refused;
            ASSERT_EQ(preset.GetSysClockType(), SCT_NONE);
            ASSERT_STREQ(preset.GetPresetName(), "");
            ASSERT_STREQ(preset.GetSpeakerConfig(), "2.0");
            ASSERT_EQ(preset.GetValidClustersCount(), 0);
        }
        // This holds for accepted and refused documents alike: each of the 16 meters has either -1
        // or a cluster id from 0 to 15, whatever numbers the document carried.
        for (int m = 0; m < 16; ++m) {
            int id = preset.GetClusterId(m);
            ASSERT_TRUE(id >= -1 && id < 16) << id;
        }
        ASSERT_EQ(preset.GetInputType(-1), SIT_NONE);
    });
    // Both counts must be above zero, or one of the two branches above was never exercised.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST(MalformedDocuments, DisplaySlotsStayTerminatedAndInRange)
{
    // The two clusters cover meters 1 to 2 and 3 to 16, so together they fill all 16 slots. The
    // fragment ends in a comma, and the tail of the preset text from "MeterSet" on completes the
    // object.
    std::string text = R"({"OriginFromFp":true,"PhasePairs":255,"Clusters":[{"FirstMeter":1,
        "NumberOfMeters":2,"Name":"A","MuteOnPresetRecall":false},{"FirstMeter":3,
        "NumberOfMeters":14,"Name":"B"}],)";
    text += PresetText().substr(PresetText().find("\"MeterSet\""));
    cJsonParseMetersInfo info;
    int applied = 0;
    ForEachHostileQuietly(text, [&](const std::string& doc) {
        DisplaySlotConfig_t slots[16];
        // Zeroing the slots for each document keeps one document's names from reaching the next,
        // and makes the checks below valid even when the parser refuses and writes nothing.
        memset(slots, 0, sizeof(slots));
        int result = info.ParseWebCluster(doc.c_str(), slots);
        ASSERT_TRUE(result == 0 || result == -1);
        applied += result == 0;
        for (const auto& s : slots) {
            ASSERT_TRUE(Terminated(s.ClusterName, sizeof(s.ClusterName)));
            ASSERT_TRUE(Terminated(s.ChanRoute, sizeof(s.ChanRoute)));
            ASSERT_LE(s.DisplayNumber, 16);
        }
    });
    // The slot checks also pass on untouched zeroed slots, so at least one document has to be
    // applied for them to mean something.
    EXPECT_GT(applied, 0);
}

TEST(MalformedDocuments, LoudnessTextsAndEnumerationsStayPaired)
{
    // The raw string needs the J delimiter because the loudness standard ends in a parenthesis
    // followed by a quote, which would close a plain raw string early.
    const std::string conf = R"J({"ClusterId":5,"LraWindow":10,"LoudnessStandard":"EBU R128 (+9)",
        "LoudnessWindow":"Custom","AlarmTolerance":-3,"Alarm":"Off","ReferenceLevel":-23,
        "Mode":"Manual","LoudnessWindowTime":30,"OriginFromFp":true,"UserID":11,
        "Command":"Start","MeterSet":2,"CmdTS":5})J";
    cLuSettingsParser p;
    ForEachHostile(conf, [&](const std::string& doc) {
        uint32_t meterSet = 0, cluster = 0;
        p.ParseLuConfJsonStr(doc.c_str());
        // Text and enumeration are read through separate getters; converting the text again must
        // give the stored enumeration, whether the document was taken or not.
        ASSERT_EQ(p.GetLoudnessStandard(),
                  cLuConf::ConvertToLoudnessStandardFromString(p.GetLoudnessStandardStr()));
        ASSERT_EQ(p.GetLoudnessWindow(), cLuConf::ConvertToLoudnessWindowFromString(p.GetLoudnessWindowStr()));
        ASSERT_EQ(p.GetAlarm(), cLuConf::ConvertToAlarmFromString(p.GetAlarmStr()));
        ASSERT_EQ(p.GetMode(), cLuConf::ConvertToModeFromString(p.GetModeStr()));
        bool cmd = p.ParseLuCmdJsonStr(doc.c_str(), meterSet, cluster, 5);
        // The variable starts at 0 for each document, so a command reported as taken must have
        // stored cluster 5 itself.
        ASSERT_TRUE(!cmd || cluster == 5);
        p.ParseLuCmdJsonStr(doc.c_str());
        ASSERT_EQ(p.GetLuCmd(), cLuCmd::ConvertToLuCmdFromString(p.GetLuCmdStr()));
        // Nothing is asserted about this result; the call only has to survive the document.
        p.ParseLuClusterJsonStr(doc.c_str(), meterSet);
    });
    // What the writer makes of hostile texts reads back the same.
    cLuSettingsCreater w;
    // The values cover the characters JSON escapes, a text of 100000 letters, and UTF-8 sequences
    // of two and three bytes.
    for (const std::string& value : {std::string("\"\\/\b\f\n\r\t"), std::string(100000, 'x'),
                                     std::string("\xc3\xa9\xe2\x82\xac")}) {
        w.SetAlarmStr(value);
        cLuSettingsParser r;
        ASSERT_TRUE(r.ParseLuConfJsonStr(w.PrepareLuConfJsonStr()));
        EXPECT_EQ(std::string(r.GetAlarmStr()), value);
    }
}

TEST(MalformedDocuments, SfpRequestsAndDecoderSettings)
{
    const std::string request = R"({"IP":"10.1.2.3","Gateway":"10.1.2.1","Netmask":"255.0.0.0",
        "RequestTS":7,"SfpCageNo":1,"Count":2,"ElementId":1,"MakeDefault":true,"Enable":true,
        "PTPMode":"Multicast","GMID":"x","DomainNumber":1})";
    cEmsetSfpIpSettings ip;
    cEmsetSfpFirmwareLoadOptions fw;
    cEmsetSfpPTPSettings ptp;
    cEmsetConfParser conf;
    ForEachHostileQuietly(request, [&](const std::string& doc) {
        ip.ParseSfpIpSettings(doc.c_str());
        const IpSet_s& rec = ip.GetIpSetInfo();
        ASSERT_TRUE(Terminated(rec.IpAddress, 16) && Terminated(rec.Gateway, 16) &&
                    Terminated(rec.Netmask, 16));
        // The comparison stops at 15 characters because the record can hold no more, while the
        // hostile address may be 100000 letters long.
        ASSERT_EQ(strncmp(rec.IpAddress, ip.GetIP(), 15), 0);
        fw.ParseSfpFirmwareLoadOptions(doc.c_str());
        ptp.ParseSfpPTPSettings(doc.c_str());
        conf.ParseSfpModuleStatus(doc.c_str());
    });

    const std::string decoder = R"({"DecoderConfig":{"SpeakerConfig":"5.1","AtmosDecode":true},
        "DDPlusConfig":{"CompressionMode":"RF","CompressionCut":0.5,"CompressionBoost":1},
        "ED2Config":{"AudioPresentation":1},"LoudnessConfig":{"Preset":"EBU","SpeechThreshold":3},
        "IsDecModulePresent":true,"DecModuleStatus":"Running"})";
    cDolbyDecoderSettingsParser d;
    int accepted = 0;
    ForEachHostileQuietly(decoder, [&](const std::string& doc) {
        accepted += d.ParseDolbyDecoderSettings(doc.c_str());
        ASSERT_TRUE(d.GetCompressionCut() == d.GetCompressionCut()); // never NaN
    });
    EXPECT_GT(accepted, 0);
}

TEST(MalformedDocuments, HeartbeatMonitorMessages)
{
    const std::string status = R"({"SystemStatus":"Okay","DolbyDecoder":{"State":"Processing"},
        "Command":100})";
    cJsonParseHbMonCommand cmd;
    ForEachHostile(status, [&](const std::string& doc) {
        // The detection flag is static, so it is cleared each time to keep one document's outcome
        // from depending on the one before.
        cJsonParseSysStatus::SetDolbyDecoderDetected(false);
        bool ok = cJsonParseSysStatus::ParseSysStatus(doc.c_str(), true, false);
        ASSERT_TRUE(ok || !cJsonParseSysStatus::GetSysStatus());
        bool command = cmd.ParseSysStatus(doc.c_str());
        // -1 doubles as the value for no command, so a document that really carries -1 is the one
        // case where a successful parse may still show it. The literal search works because the
        // writer puts no space after the colon.
        ASSERT_EQ(command, cmd.GetHbMonCommand() != -1 || doc.find("\"Command\":-1") != std::string::npos);
    });
    // The status flags are static and would otherwise carry over into tests that run later in the
    // same process.
    cJsonParseSysStatus::ResetStatusFlags();
}

} // namespace
