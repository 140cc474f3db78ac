/*
 * Adds the card's behaviour to the shared loudness measurement. Commands pass through the action
 * table, which leads to CarryOut; there the last executed command is recorded and announced. That
 * command then decides whether RunningRecord gives the live reading or the frozen copy, and it
 * goes out with each published record. While the source is invalid, Measuring holds the
 * measurement back and sends a short run of marker records instead.
 */
#include "cardloud/LoudCalc.h"

#include "JsonCreateLuMessages.h"
#include "LcReactor.h"
#include "LogRate.h"
#include "LogText.h"
#include "LoudConfigUser.h"
#include "MqNames.h"
#include "PowerScale.h"
#include "cardloud/PublishLoudness.h"

#include <cstdio>

namespace cardloud {

cLoudCalc* cLoudCalc::GetInstance()
{
    return cSingleton<cLoudCalc>::Get();
}

void cLoudCalc::DeleteInstance()
{
    cSingleton<cLoudCalc>::Delete();
}

cLoudCalc::cLoudCalc() : cLoudnessCalc(cPowerScale::Card())
{
}

int16_t cLoudCalc::ClusterId()
{
    // Cluster 1 stands in when there is no reactor to ask, as meter set 1 does below.
    return static_cast<int16_t>(cLcReactor::Exists() ? cLcReactor::GetClusterNo() : 1);
}

uint32_t cLoudCalc::MeterSet()
{
    return cLcReactor::Exists() ? cLcReactor::GetMeterSetNo() : 1;
}

std::string cLoudCalc::StateTopic(const char* topic, bool repub)
{
    char text[128];
    std::snprintf(text, sizeof(text), repub ? mqnames::kIomxRepubTopicFormat : mqnames::kIomxTopicFormat,
                  topic, static_cast<int>(MeterSet()));
    return text;
}

void cLoudCalc::SetInvalidSource(bool invalid)
{
    gbIsInvalidSrc = invalid;
    // Restarts the marker run even when the state is unchanged, so each new preset without meters
    // is announced again.
    glInvalidSrcCount = 0;
}

void cLoudCalc::ApplyCommand(LuCmd_e cmd, const char* topic)
{
    if (!mActions.ApplyCardCommand(cmd, mLastCmdExecuted, GetLuMode()))
        PRINTF_LIMITED("Topic %s :: Unknown commad %d\n", LogShownText(topic).c_str(), static_cast<int>(cmd));
}

void cLoudCalc::Publish(const LoudnessData_t& data)
{
    PublishLoudnessData(data, 1, static_cast<int16_t>(mLastCmdExecuted), ClusterId());
}

void cLoudCalc::PublishInvalidSource()
{
    // Counts 0 to 4 go out marked valid, 5 to 9 marked invalid, and then nothing more is sent
    // until SetInvalidSource clears the count.
    if (glInvalidSrcCount >= kInvalidSrcRecords)
        return;
    mLastCmdExecuted = LU_CMD_NONE;
    const int16_t valid = glInvalidSrcCount < kInvalidSrcMarkedValid ? 1 : 0;
    PublishLoudnessData(kLuDataInvalid, valid, 0, ClusterId());
    ++glInvalidSrcCount;
}

bool cLoudCalc::Measuring()
{
    if (!gbIsInvalidSrc)
        return true;
    PublishInvalidSource();
    return false;
}

const LoudnessData_t& cLoudCalc::RunningRecord() const
{
    // Other commands, such as play or start, return to the engine's live record.
    const bool frozen = mLastCmdExecuted == LU_CMD_STOP || mLastCmdExecuted == LU_CMD_PAUSE;
    return frozen ? LuPausedData : mEngine.GetLuData();
}

void cLoudCalc::CarryOut(uint32_t action)
{
    switch (action) {
    case LU_ACTION_RESET:
        // This case does not record RESET as the last command, so the periodic repeat goes on
        // reporting the state before it.
        cLoudnessCalc::CarryOut(action);
        SendCommand(LU_CMD_RESET, false);
        break;
    case LU_ACTION_PAUSE:
        // The copy is taken at the moment of the pause, since RunningRecord returns it from then
        // on.
        LuPausedData = mEngine.GetLuData();
        mLastCmdExecuted = LU_CMD_PAUSE;
        SendCommand(LU_CMD_PAUSE, false);
        break;
    case LU_ACTION_PLAY:
        mLastCmdExecuted = LU_CMD_PLAY;
        SendCommand(LU_CMD_PLAY, false);
        break;
    case LU_ACTION_STOP:
        LuPausedData = mEngine.GetLuData();
        mLastCmdExecuted = LU_CMD_STOP;
        SendCommand(LU_CMD_STOP, false);
        break;
    case LU_ACTION_START:
        mLastCmdExecuted = LU_CMD_START;
        // The configuration goes out ahead of the start command, so a receiver has it before it
        // sees the start.
        SendCurrentConf(false);
        SendCommand(LU_CMD_START, false);
        break;
    default:
        break;
    }
}

void cLoudCalc::SendCommand(LuCmd_e Cmd, bool repub)
{
    cLuSettingsCreater creater;
    creater.cLuConf::Reset();
    creater.cLuCmd::Reset();
    creater.SetClusterId(static_cast<uint32_t>(ClusterId()));
    creater.cLuCmd::SetUserId(cLcReactor::GetCmdUserId());
    creater.SetCmdTS(mlLastCmdTS);
    const uint32_t meterSet = MeterSet();
    const char* json = creater.PrepareLuCmdJsonStr(Cmd, false, meterSet > 0, meterSet);
    if (json != nullptr)
        PublishLoudnessCommand(StateTopic(mqnames::kTopicHwmLoudnessCmd, repub).c_str(), json);
}

void cLoudCalc::SendCurrentConf(bool repub)
{
    // Nothing is sent until a configuration has been accepted.
    if (!gsLuConf.empty())
        PublishLoudnessConf(StateTopic(mqnames::kTopicHwmSetLoudnessConfiguration, repub).c_str(),
                            gsLuConf.c_str());
}

void cLoudCalc::UpdateLoudnessStateAndConf()
{
    SendCommand(mLastCmdExecuted, true);
    if (!gbIsInvalidSrc)
        SendCurrentConf(true);
}

} // namespace cardloud
