/*
 * Sorts the text messages of the main-board program by topic and reads its raw blocks. A bare
 * topic is shared by the meter sets, so clusters and commands are matched by the number inside the
 * message; an IOMX topic carries the number in its name. Accepted clusters and configurations are
 * copied into the global user configuration, while commands go on to TakeCommand.
 */
#include "loudd/JsonParser.h"

#include "LogRate.h"
#include "LoudConfigUser.h"
#include "MqFrames.h"
#include "MqLoudnessDspData.h"
#include "MqNames.h"
#include "MqReactor.h"
#include "ProbeDataSwitch.h"
#include "loudd/LoudCalc.h"

#include <cstdio>
#include <cstring>

namespace loudd {

uint32_t cJsonParser::mlMeterSetNo = 0;

cJsonParser* cJsonParser::GetInstance()
{
    return cSingleton<cJsonParser>::GetOrCreate(
        [] {
            mpLogger = Logger::GetInstance();
            return new cJsonParser();
        },
        nullptr);
}

void cJsonParser::DeleteInstance()
{
    cSingleton<cJsonParser>::Delete();
}

cLoudnessCalc* cJsonParser::Calculation() const
{
    return cLoudCalc::GetInstance();
}

// The whole topic must match, so meter set 1 does not take a topic ending in _12.
bool cJsonParser::IsOwnProbeTopic(const char* topic, const char* base) const
{
    char expected[kMqTopicRowSize];
    std::snprintf(expected, sizeof(expected), mqnames::kIomxTopicFormat, base, static_cast<int>(mlMeterSetNo));
    return std::strcmp(topic, expected) == 0;
}

bool cJsonParser::OnProgramTopic(const char* topic, const char* data)
{
    cLoudnessCalc* calc = Calculation();
    // Runs before the topic is recognised, so even a message that ends in false below turns probe
    // data on. The calculation may not exist yet.
    if (mlMeterSetNo == 0 && calc != nullptr)
        calc->SetEnableProbeData(true);
    // Each exact test must precede its strstr test, because the substring search also finds the
    // bare topic and would then refuse it as not being in the IOMX form.
    if (std::strcmp(topic, mqnames::kTopicHwmSetLoudnessCluster) == 0) {
        OnCluster(data, true);
    } else if (std::strstr(topic, mqnames::kTopicHwmSetLoudnessCluster) != nullptr) {
        if (IsOwnProbeTopic(topic, mqnames::kTopicHwmSetLoudnessCluster))
            OnCluster(data, false);
    } else if (std::strcmp(topic, mqnames::kTopicHwmLoudnessCmd) == 0) {
        OnCommand(topic, data, true);
    } else if (std::strstr(topic, mqnames::kTopicHwmLoudnessCmd) != nullptr) {
        if (IsOwnProbeTopic(topic, mqnames::kTopicHwmLoudnessCmd))
            OnCommand(topic, data, false);
    } else if (std::strcmp(topic, mqnames::kTopicHwmSetLoudnessConfiguration) == 0) {
        // Unlike the other two, a bare configuration is not compared with a number in the message:
        // it belongs to meter set 0 alone.
        if (mlMeterSetNo == 0)
            OnConfiguration(data);
    } else if (std::strcmp(topic, mqnames::kTopicMXProbeInputDataCmd) == 0) {
        // Meter set 0 measures whatever the switch says; the others follow
        // it, and a message without a text turns them off.
        if (calc != nullptr)
            calc->SetEnableProbeData(mlMeterSetNo == 0 || cProbeDataSwitch::Read(data).value_or(false));
    } else if (std::strstr(topic, mqnames::kTopicHwmSetLoudnessConfiguration) != nullptr) {
        if (IsOwnProbeTopic(topic, mqnames::kTopicHwmSetLoudnessConfiguration))
            OnConfiguration(data);
    } else {
        return false;
    }
    // Also true for a message meant for another meter set or refused by its parser; false means
    // only that the topic is unknown.
    return true;
}

// compareMeterSet is true for the bare topic, where the text must name this meter set. For an IOMX
// topic the name has already settled that, so the number in the text is ignored.
void cJsonParser::OnCluster(const char* data, bool compareMeterSet)
{
    uint32_t meterSet = 0;
    if (data == nullptr || !ParseLuClusterJsonStr(data, meterSet))
        return;
    if (compareMeterSet && meterSet != mlMeterSetNo)
        return;
    if (compareMeterSet)
        PRINTF_LIMITED("Cluster %u, default cluster %u\n", GetClusterId(), GetDefaultClusterId());
    ::SetClusterId(GetClusterId());
    ::SetOriginFromFP4Prog(IsCmdOriginFromFp());
}

void cJsonParser::OnCommand(const char* topic, const char* data, bool compareMeterSet)
{
    uint32_t meterSet = 0;
    uint32_t cluster = 0;
    if (data == nullptr || !ParseLuCmdJsonStr(data, meterSet, cluster, 0))
        return;
    // A command for another meter set ends here, before TakeCommand can act on it.
    if (compareMeterSet && meterSet != mlMeterSetNo)
        return;
    TakeCommand(topic);
}

void cJsonParser::OnConfiguration(const char* data)
{
    // The global configuration is replaced only after the text has parsed, so a bad message leaves
    // the previous one in force.
    if (data == nullptr || !ParseLuConfJsonStr(data))
        return;
    ::SetLoudConfigUserFrom(*this, IsConfOriginFromFp());
}

const char* cJsonParser::RawBlockTopic() const
{
    return mqnames::kTopicLoudnessDspData;
}

bool cJsonParser::ReadRawBlock(const MqFrames& frames, LoudnessBlock_s& block, const char*& dropped)
{
    MqLoudnessDspData::Record record;
    if (!MqLoudnessDspData::Read(frames, &record)) {
        // The block is left untouched on failure, and the caller gets the reason through dropped.
        dropped = "frame missing or short";
        return false;
    }
    block.truePeak = record.truePeak;
    block.power = record.power;
    return true;
}

} // namespace loudd
