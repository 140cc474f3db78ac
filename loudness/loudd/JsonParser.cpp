#include "loudd/JsonParser.h"

#include "LogSite.h"
#include "LogText.h"
#include "loudd/LoudCalc.h"
#include "LoudConfigUser.h"
#include "MqNames.h"
#include "MqReactor.h"

#include "LoudnessFrames.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace loudd {

uint32_t cJsonParser::mlMeterSetNo = 0;
Logger* cJsonParser::mpLogger = nullptr;
LogLevel_e cJsonParser::mLogLevel = MsgLevel_Info;

namespace {

constexpr size_t kPeakBytes = sizeof(uint16_t);
constexpr size_t kPowerBytes = sizeof(uint64_t);

} // namespace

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

bool cJsonParser::IsOwnProbeTopic(const char* topic, const char* base) const
{
    char expected[kMqTopicRowSize];
    std::snprintf(expected, sizeof(expected), mqnames::kIomxTopicFormat, base, static_cast<int>(mlMeterSetNo));
    return std::strcmp(topic, expected) == 0;
}

int cJsonParser::ParseMessage(const char* topic, const char* data)
{
    if (topic == nullptr)
        return -1;
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (mlMeterSetNo == 0 && calc != nullptr)
        calc->SetEnableProbeData(true);
    if (std::strcmp(topic, mqnames::kTopicHwmSetLoudnessCluster) == 0) {
        OnCluster(data, true);
    } else if (std::strstr(topic, mqnames::kTopicHwmSetLoudnessCluster) != nullptr) {
        if (IsOwnProbeTopic(topic, mqnames::kTopicHwmSetLoudnessCluster))
            OnCluster(data, false);
    } else if (std::strcmp(topic, mqnames::kTopicHwmLoudnessCmd) == 0) {
        OnCommand(data, true);
    } else if (std::strstr(topic, mqnames::kTopicHwmLoudnessCmd) != nullptr) {
        if (IsOwnProbeTopic(topic, mqnames::kTopicHwmLoudnessCmd))
            OnCommand(data, false);
    } else if (std::strcmp(topic, mqnames::kTopicHwmSetLoudnessConfiguration) == 0) {
        if (mlMeterSetNo == 0)
            OnConfiguration(data);
    } else if (std::strcmp(topic, mqnames::kTopicMXProbeInputDataCmd) == 0) {
        if (calc != nullptr)
            calc->SetEnableProbeData(mlMeterSetNo == 0 || (data != nullptr && std::strstr(data, "true") != nullptr));
    } else if (std::strstr(topic, mqnames::kTopicHwmSetLoudnessConfiguration) != nullptr) {
        if (IsOwnProbeTopic(topic, mqnames::kTopicHwmSetLoudnessConfiguration))
            OnConfiguration(data);
    } else if (std::strcmp(topic, mqnames::kTopicHbSysStatusEvent) == 0) {
        cJsonParseSysStatus::ParseSysStatus(data, true, false);
    } else if (std::strcmp(topic, mqnames::kTopicHwmStatusOrRequest) != 0) {
        SITE_WARN_LIMITED("Topic %s not handled", LogShownText(topic).c_str());
    }
    return 0;
}

void cJsonParser::OnCluster(const char* data, bool compareMeterSet)
{
    uint32_t meterSet = 0;
    if (data == nullptr || !ParseLuClusterJsonStr(data, meterSet))
        return;
    if (compareMeterSet && meterSet != mlMeterSetNo)
        return;
    if (compareMeterSet)
        std::printf("Cluster %u, default cluster %u\n", GetClusterId(), GetDefaultClusterId());
    ::SetClusterId(GetClusterId());
    ::SetOriginFromFP4Prog(IsCmdOriginFromFp());
}

void cJsonParser::OnCommand(const char* data, bool compareMeterSet)
{
    uint32_t meterSet = 0;
    uint32_t cluster = 0;
    if (data == nullptr || !ParseLuCmdJsonStr(data, meterSet, cluster, 0))
        return;
    if (compareMeterSet && meterSet != mlMeterSetNo)
        return;
    PrintLuCmd();
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->ApplyCommand(GetLuCmd());
    ::SetOriginFromFP4Cmd(IsCmdOriginFromFp());
}

void cJsonParser::OnConfiguration(const char* data)
{
    if (data == nullptr || !ParseLuConfJsonStr(data))
        return;
    ::SetLoudConfigUserFrom(*this, IsConfOriginFromFp());
}

int cJsonParser::ParseBinaryMessage(const char* topic, const MqFrames& data)
{
    if (topic == nullptr)
        return -1;
    if (std::strstr(topic, mqnames::kTopicLoudnessDspData) != nullptr)
        OnRawBlock(data);
    else
        SITE_WARN_LIMITED("Topic %s not handled", LogShownText(topic).c_str());
    return 0;
}

void cJsonParser::OnRawBlock(const MqFrames& data)
{
    uint8_t peakBytes[kPeakBytes];
    uint8_t powerBytes[kPowerBytes];
    if (!data.Copy(0, peakBytes, kPeakBytes) || !data.Copy(1, powerBytes, kPowerBytes)) {
        SITE_WARN_LIMITED("Raw loudness block dropped: %s", "frame missing or short");
        return;
    }
    const uint16_t peak = static_cast<uint16_t>(ReadLittleEndian(peakBytes, kPeakBytes));
    const uint64_t power = ReadLittleEndian(powerBytes, kPowerBytes);
    cLoudCalc* calc = cLoudCalc::GetInstance();
    if (calc != nullptr)
        calc->LoudCalcUpdate(power == 0 ? 1 : power, peak == 0 ? 1 : peak);
}

} // namespace loudd
