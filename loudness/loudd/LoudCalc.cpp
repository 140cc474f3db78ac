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

cLoudCalc::cLoudCalc() : mEngine(cPowerScale::MainBoard(), LoudConfigUser)
{
}

void cLoudCalc::Publish()
{
    cPubHandler* pub = cPubHandler::GetInstance();
    if (pub != nullptr)
        pub->SendLoudnessData(mEngine.GetLuData(), static_cast<int16_t>(GetClusterId()));
}

void cLoudCalc::SendLoudnessData()
{
    if (glEnableProbeData == 0)
        return;
    const uint32_t before = mActions.GetWord();
    if (mActions.IsRunningOnly()) {
        Publish();
    } else if (mActions.TakeNextPending() == LU_ACTION_RESET) {
        mEngine.LoudCalcReset();
        Publish();
    }
    mActions.PrintChange(before);
}

} // namespace loudd
