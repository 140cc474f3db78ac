/*
 * Runs the shared measurement on the main-board power scale and hands each record to the publisher
 * with the configured cluster id; without a publisher the record is dropped.
 */
#include "loudd/LoudCalc.h"

#include "LoudConfigUser.h"
#include "PowerScale.h"
#include "loudd/PubHandler.h"

namespace loudd {

cLoudCalc* cLoudCalc::GetInstance()
{
    return cSingleton<cLoudCalc>::Get();
}

void cLoudCalc::DeleteInstance()
{
    cSingleton<cLoudCalc>::Delete();
}

cLoudCalc::cLoudCalc() : cLoudnessCalc(cPowerScale::MainBoard())
{
}

void cLoudCalc::Publish(const LoudnessData_t& data)
{
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub != nullptr)
        pub->SendLoudnessData(data, static_cast<int16_t>(GetClusterId()));
}

} // namespace loudd
