/*
 * Turns application-server messages into state for the calculation, and raw meter blocks into one
 * weighted power and one true peak. OnProgramTopic picks a handler by topic; the handlers store
 * user ids, time stamp and configuration first and only then let the calculation act. A preset
 * fills a bit mask of this cluster's meters and their weights, which ReadRawBlock applies to each
 * block that follows. The static meter set and cluster numbers decide which topics and meters are
 * taken, so they have to be set before messages arrive.
 */
#include "cardloud/JsonParser.h"

#include "LcReactor.h"
#include "LogText.h"
#include "LogSite.h"
#include "cardloud/LoudCalc.h"
#include "LoudConfigUser.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"
#include "ProbeDataSwitch.h"
#include "cardloud/RawLoudnessBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace cardloud {

uint32_t cJsonParser::mlMeterSetNo = 1;
uint32_t cJsonParser::mlClusterNo = 1;

namespace {

// Loudness weight per AudioSpeakerType_e (ITU-R BS.1770-4 channel weights):
// front and mono-surround 1.0, surround and back surround 1.41, LFE and the
// height and wide channels 0.
constexpr float LoudnessSpeakerWeight[20] = {0.0f, 1.0f,  1.0f,  1.0f,  0.0f, 1.41f, 1.41f,
                                             1.41f, 1.41f, 1.0f,  0.0f,  0.0f, 0.0f,  0.0f,
                                             0.0f, 0.0f,  0.0f,  0.0f,  0.0f, 0.0f};

// A loudness configuration's dozen members and their values take a few
// hundred characters; a document far beyond that is no configuration, and it
// would be kept and republished every 5 s.
constexpr size_t kMaxConfigurationBytes = 4096;

// What the console line of a probe-enable message shows of its document.
constexpr size_t kShownBodyBytes = 128;

} // namespace

cJsonParser* cJsonParser::GetInstance()
{
    return cSingleton<cJsonParser>::GetOrCreate(
        []() -> cJsonParser* {
            // The handlers keep user ids in the reactor class, so no parser is made before the
            // reactor exists.
            if (!cLcReactor::Exists())
                return nullptr;
            mpLogger = Logger::GetInstance();
            return new cJsonParser();
        },
        nullptr);
}

void cJsonParser::DeleteInstance()
{
    cSingleton<cJsonParser>::Delete();
}

float cJsonParser::SpeakerWeight(int speakerType)
{
    const int count = static_cast<int>(sizeof(LoudnessSpeakerWeight) / sizeof(LoudnessSpeakerWeight[0]));
    // A speaker type outside the table weighs 0 instead of reading past its end. Type 5 gives
    // 1.41, type 4 gives 0.
    return speakerType >= 0 && speakerType < count ? LoudnessSpeakerWeight[speakerType] : 0.0f;
}

bool cJsonParser::IsPerSetTopic(const char* topic, const char* prefix, uint32_t meterSet) const
{
    // The whole topic is compared with prefix plus number, so meter set 1 does not take a topic
    // ending in 10.
    char expected[kMqTopicRowSize];
    std::snprintf(expected, sizeof(expected), "%s%u", prefix, meterSet);
    return std::strncmp(topic, expected, kMqTopicRowSize) == 0;
}

cLoudnessCalc* cJsonParser::Calculation() const
{
    return cLoudCalc::GetInstance();
}

bool cJsonParser::OnProgramTopic(const char* topic, const char* data)
{
    // The prefix is only searched for here; the handler makes the exact comparison with the meter
    // set. A topic of another meter set therefore still counts as handled and returns true, though
    // its handler ignores it.
    if (std::strstr(topic, mqnames::kTopicAppIOMXLoudnessCmdPrefix) != nullptr)
        OnLoudnessCommand(topic, data);
    else if (std::strstr(topic, mqnames::kTopicAppProbeSetLuConfPrefix) != nullptr)
        OnConfiguration(topic, data);
    else if (std::strcmp(topic, mqnames::kTopicMXProbeOptInputDataCmd) == 0)
        OnProbeEnable(topic, data);
    else if (std::strstr(topic, mqnames::kTopicAppProbeIOMatrixStreamPrefix) != nullptr)
        OnPreset(topic, data);
    else
        return false;
    return true;
}

void cJsonParser::OnLoudnessCommand(const char* topic, const char* data)
{
    if (!IsPerSetTopic(topic, mqnames::kTopicAppIOMXLoudnessCmdPrefix, mlMeterSetNo))
        return;
    uint32_t meterSet = 0;
    uint32_t cluster = 0;
    if (data == nullptr || !ParseLuCmdJsonStr(data, meterSet, cluster, mlClusterNo)) {
        PRINTF_LIMITED("%s: command not parsed (cluster %u, received cluster %u)\n", LogShownText(topic).c_str(),
                       mlClusterNo, cluster);
        return;
    }
    // A command without a user id (0) is credited to the user of the last configuration, if there
    // is one.
    uint32_t userId = cLuCmd::GetUserId();
    if (userId == 0 && cLcReactor::GetConfUserId() != 0)
        userId = cLcReactor::GetConfUserId();
    cLcReactor::SetCmdUserId(userId);
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->SetLastCmdTimeStamp(GetCmdTS());
    // Comes last, because carrying out a command publishes a state message that reads the user id
    // and time stamp stored above.
    TakeCommand(topic);
}

void cJsonParser::OnConfiguration(const char* topic, const char* data)
{
    // Configurations are taken only by the process of meter set 1, and only from the topic
    // numbered 1.
    if (!IsPerSetTopic(topic, mqnames::kTopicAppProbeSetLuConfPrefix, 1) || mlMeterSetNo != 1)
        return;
    const size_t size = data != nullptr ? std::strlen(data) : 0;
    if (size > kMaxConfigurationBytes) {
        SITE_WARN_LIMITED("%s: configuration of %zu bytes refused (at most %zu)", LogShownText(topic).c_str(), size,
                          kMaxConfigurationBytes);
        return;
    }
    if (data == nullptr || !ParseLuConfJsonStr(data)) {
        PRINTF_LIMITED("%s: configuration not parsed\n", LogShownText(topic).c_str());
        return;
    }
    const uint32_t userId = cLuConf::GetUserId();
    // The configuration's user also becomes the command user, since the restart below publishes
    // command states under that id.
    cLcReactor::SetConfUserId(userId);
    cLcReactor::SetCmdUserId(userId);
    ::SetLoudConfigUserFrom(*this, IsConfOriginFromFp());
    // The received document is valid JSON (the parser took it), so it is
    // embedded whole: cutting it would publish a broken document.
    char head[128];
    // Opens an outer object with cluster, meter set and user id and ends at the key for the
    // configuration; the document and the closing brace are appended below.
    std::snprintf(head, sizeof(head), "{\"%s\":%u,\"%s\":%u,\"%s\":%u,\"%s\":", mqloudness::kClusterId, mlClusterNo,
                  mqloudness::kMeterSet, mlMeterSetNo, mqloudness::kUserIdWritten, userId, mqloudness::kConf);
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr) {
        // Stored before the restart, because carrying out a start publishes the stored text.
        calc->SetLuConf(std::string(head) + data + "}");
        calc->Restart();
    }
}

void cJsonParser::OnProbeEnable(const char* topic, const char* data)
{
    // An empty result means the document held no readable switch; the present setting then stays.
    const std::optional<bool> switched = cProbeDataSwitch::Read(data);
    if (!switched)
        return;
    const bool enable = *switched;
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->SetEnableProbeData(enable);
    // The document comes from the network: a bounded, visible part of it,
    // at the rate gate's pace (a peer can send it without end).
    PRINTF_LIMITED("%s: %s   enable %s\n", LogShownText(topic, kShownBodyBytes).c_str(),
                   LogShownText(data, kShownBodyBytes).c_str(), enable ? "true" : "false");
}

void cJsonParser::OnPreset(const char* topic, const char* data)
{
    if (!IsPerSetTopic(topic, mqnames::kTopicAppProbeIOMatrixStreamPrefix, mlMeterSetNo))
        return;
    cLoudCalc* calc = cLoudCalc::GetInstance();
    // The measurement is stopped before the preset changes and restarted at the end, so it does
    // not run on across two different sets of weights.
    if (calc != nullptr)
        calc->Stop();
    // A message without a document fails too, and leaves the reset preset.
    if (!mProbeMatrixConf.ParsePreset(data, true, false, 0, nullptr))
        SITE_ERROR_LIMITED("Preset parsing failed so preset is reset to initial state");
    // A republished preset leaves the mask and weights alone. Otherwise both are rebuilt, and the
    // source counts as invalid when no meter of this cluster is left in the mask.
    if (mProbeMatrixConf.IsRepub()) {
        PRINTF_LIMITED("Preset republished!\n");
    } else {
        BuildChannelWeights();
        if (calc != nullptr)
            calc->SetInvalidSource(mlMetersInProgram == 0);
    }
    if (calc != nullptr)
        calc->Restart();
}

void cJsonParser::BuildChannelWeights()
{
    // Without this, meters missing from the new preset would keep their old bit and weight.
    ResetLu();
    // Each input matrix prints its weights, at the rate gate's pace: a peer
    // can send matrices without end.
    const bool print = PRINTF_BLOCK_LIMITED();
    for (int i = 0; i < static_cast<int>(kMeters); ++i) {
        const int channel = mProbeMatrixConf.GetChannel(i, 0);
        const int type = mProbeMatrixConf.GetInputType(i);
        const int cluster = mProbeMatrixConf.GetClusterId(i);
        const int speaker = mProbeMatrixConf.GetSpeakerType(i);
        // A meter without a channel, or with an input type outside 1 to 9, stays out of the
        // programme.
        if (channel == 0 || type < 1 || type > 9)
            continue;
        // The preset counts clusters and meters from 0, this program from 1. In the process of
        // cluster 1, index 2 with cluster id 0 becomes meter 3. Meters of other clusters are
        // printed but not stored.
        const float weight = SpeakerWeight(speaker);
        // The speaker table's weights are all within the accepted range.
        if (cluster + 1 == static_cast<int>(mlClusterNo))
            (void)SetChannelWeight(static_cast<uint32_t>(i + 1), weight);
        if (print)
            std::printf("#%d cl %d/%d  %f -> 0x%x :: %f\n", i + 1, cluster + 1, mlClusterNo, weight,
                        mlMetersInProgram, mChannelWeights[i]);
    }
    if (print)
        std::fflush(stdout);
}

bool cJsonParser::SetChannelWeight(uint32_t meterNo, float weight)
{
    // The range test is written as a negation so that a NaN weight, for which both comparisons are
    // false, is refused too.
    if (meterNo < 1 || meterNo > kMeters || !(weight >= 0.0f && weight <= kMaxChannelWeight))
        return false;
    // Meter 3 sets bit 2 (0x4). A weight of 0 sets the bit as well, so an LFE meter adds no power
    // but is still in the mask handed to the true-peak reading.
    mlMetersInProgram |= 1u << (meterNo - 1);
    mChannelWeights[meterNo - 1] = weight;
    return true;
}

double cJsonParser::GetChannelWeight(uint32_t meterNo) const
{
    // A meter number out of range reads as weight 0, the same as a meter that was never set.
    return meterNo >= 1 && meterNo <= kMeters ? mChannelWeights[meterNo - 1] : 0.0;
}

void cJsonParser::ResetChannelWeight()
{
    for (double& weight : mChannelWeights)
        weight = 0.0;
}

void cJsonParser::ResetLu()
{
    ResetChannelWeight();
    mlMetersInProgram = 0;
}

const char* cJsonParser::RawBlockTopic() const
{
    return mqnames::kTopicProbeLuRawDataPrefix;
}

bool cJsonParser::ReadRawBlock(const MqFrames& frames, LoudnessBlock_s& block, const char*& dropped)
{
    // Returns with dropped untouched, so the caller gets no reason for the missing block; a
    // malformed block below does supply one.
    if (mlMetersInProgram == 0)
        return false;
    cRawLoudnessBlock raw;
    if (!raw.Read(frames)) {
        dropped = raw.Error();
        return false;
    }
    // Power uses mask and weights, the true peak only the mask, as a peak is not scaled by speaker
    // position.
    block.power = raw.WeightedPower(mlMetersInProgram, mChannelWeights);
    block.truePeak = raw.TruePeak(mlMetersInProgram);
    return true;
}

} // namespace cardloud
