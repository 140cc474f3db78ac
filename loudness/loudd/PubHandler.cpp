#include "loudd/PubHandler.h"

#include "LogSite.h"
#include "LoudnessFrames.h"
#include "MqNames.h"

#include <cstdlib>
#include <new>

namespace loudd {

uint32_t cPubHandler::mlMeterSetNo = 0;
Logger* cPubHandler::mpLogger = nullptr;
LogLevel_e cPubHandler::mLogLevel = MsgLevel_Info;

cPubHandler* cPubHandler::GetInstance()
{
    // The base constructor starts CZMQ before the instance is registered.
    return cSingleton<cPubHandler>::GetOrCreate(
        [] {
            mpLogger = Logger::GetInstance();
            return new cPubHandler();
        },
        nullptr);
}

void cPubHandler::DeleteInstance()
{
    cSingleton<cPubHandler>::Delete();
}

bool cPubHandler::Init(const char*)
{
    if (mpLuDataPubSocket != nullptr)
        return true;
    if (mlMeterSetNo == 0) {
        mpLuDataPubSocket.reset(BindMqOverIpc(mqnames::kLc1LoudnessDataPub, nullptr));
    } else {
        mpLuDataPubSocket.reset(
            BindMqOverTcp(mqnames::kMainBoardAddress, mqnames::kLoudnessDataPortBase + mlMeterSetNo, nullptr));
    }
    if (mpLuDataPubSocket == nullptr)
        SITE_ERROR("Failed to bind the loudness data of meter set %u", mlMeterSetNo);
    return mpLuDataPubSocket != nullptr;
}

bool cPubHandler::SendLoudnessData(const LoudnessData_t& Lu_in, int16_t cluster_id)
{
    const int16_t values[] = {Lu_in.MaxMomentary, Lu_in.Momentary, Lu_in.ShortTerm,   Lu_in.Integrated,
                              Lu_in.Lra,          Lu_in.Program,   Lu_in.MaxTruePeak, Lu_in.TruePeak,
                              cluster_id};
    return SendInt16Frames(mpLuDataPubSocket.get(), mqnames::kTopicLoudnessData, values,
                           sizeof(values) / sizeof(values[0]));
}

} // namespace loudd
