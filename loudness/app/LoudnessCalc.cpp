/*
 * Runs one publication step: either the running record goes out or one pending action is carried
 * out, never both.
 */
#include "LoudnessCalc.h"

#include "LoudConfigUser.h"

cLoudnessCalc::cLoudnessCalc(const cPowerScale& scale) : mEngine(scale, LoudConfigUser)
{
}

void cLoudnessCalc::SendLoudnessData()
{
    // Actions marked while the step is skipped stay in the word and wait.
    if (glEnableProbeData == 0 || !Measuring())
        return;
    const uint32_t before = mActions.GetWord();
    if (mActions.IsRunningOnly())
        Publish(RunningRecord());
    else
        CarryOut(mActions.TakeNextPending());
    mActions.PrintChange(before);
}

void cLoudnessCalc::CarryOut(uint32_t action)
{
    if (action != LU_ACTION_RESET)
        return;
    mEngine.LoudCalcReset();
    Publish(mEngine.GetLuData());
}
