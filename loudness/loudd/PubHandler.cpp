/*
 * Binds the one socket for this meter set's readings, local for set 0 and TCP for the others. The
 * meter set must be set before Init, because a socket that exists is kept whatever the number
 * becomes.
 */
#include "loudd/PubHandler.h"

#include "MqNames.h"

namespace loudd {

uint32_t cPubHandler::mlMeterSetNo = 0;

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
        // Each meter set gets its own port above the base, so set 2 binds 2302.
        mpLuDataPubSocket.reset(
            BindMqOverTcp(mqnames::kMainBoardAddress, mqnames::kLoudnessDataPortBase + mlMeterSetNo, nullptr));
    }
    if (mpLuDataPubSocket == nullptr)
        SITE_ERROR("Failed to bind the loudness data of meter set %u", mlMeterSetNo);
    return mpLuDataPubSocket != nullptr;
}

} // namespace loudd
