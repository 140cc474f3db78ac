#pragma once
// The measurement both loudness programs run around the engine
// (LoudCalcBase.h): the engine on the board's power scale with the user's
// configuration, the action word (LuActions.h), the probe-data switch and the
// 100 ms publication step. Nothing is published while the switch is off.
// While the word holds "running" alone the step publishes the running
// record; otherwise it carries out the first pending action; a change of the
// word is printed ("LuCalc States chnages ...").
//
// What differs between the programs is a hook each, not a copy:
//   ApplyCommand   the board's command table (LuActions.h);
//   Publish        the program's "LoudnessData" message of one record;
//   Measuring      false skips the step (Cardloud while no meter feeds its
//                  cluster; it publishes its invalid-source records then);
//   RunningRecord  what goes out while running (the engine's readings;
//                  Cardloud keeps them frozen after a pause or a stop);
//   CarryOut       one pending action: here a reset restarts the engine and
//                  publishes once and the others only clear their bit;
//                  Cardloud also publishes its command and configuration.
// Reactor thread only.

#include "LoudCalcBase.h"
#include "LuActions.h"
#include "LuTypes.h"

#include <cstdint>

class cPowerScale;

class cLoudnessCalc
{
public:
    virtual ~cLoudnessCalc() = default;
    cLoudnessCalc(const cLoudnessCalc&) = delete;
    cLoudnessCalc& operator=(const cLoudnessCalc&) = delete;

    // 0 on success, -1 when the engine's memory could not be had.
    [[nodiscard]] int LoudCalcInit() { return mEngine.LoudCalcInit(); }
    void LoudCalcCleanup() { mEngine.LoudCalcCleanup(); }
    // One 100 ms block, whatever the switch and the word say.
    void LoudCalcUpdate(uint64_t power, uint16_t truePeak) { mEngine.LoudCalcUpdate(power, truePeak); }

    // The 100 ms publication step.
    void SendLoudnessData();
    // A loudness command into the action word; `topic` names its message
    // for the program's console lines.
    virtual void ApplyCommand(LuCmd_e cmd, const char* topic) = 0;

    void SetEnableProbeData(bool enable) { glEnableProbeData = enable ? 1 : 0; }
    bool IsProbeDataEnabled() const { return glEnableProbeData != 0; }

    const cLoudCalcBase& Engine() const { return mEngine; }
    uint32_t GetActionWord() const { return mActions.GetWord(); }

protected:
    explicit cLoudnessCalc(const cPowerScale& scale);

    virtual void Publish(const LoudnessData_t& data) = 0;
    virtual bool Measuring() { return true; }
    virtual const LoudnessData_t& RunningRecord() const { return mEngine.GetLuData(); }
    virtual void CarryOut(uint32_t action);

    cLoudCalcBase mEngine;
    cLuActions mActions;

private:
    uint32_t glEnableProbeData = 0;
};
