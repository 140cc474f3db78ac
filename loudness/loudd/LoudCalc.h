#pragma once
// The main board's loudness measurement of one meter set: the engine on the
// main board's power scale, the action word with the main board's command
// table, and the 100 ms publication step. This program publishes no command
// or configuration states; a pause does not freeze the published values, a
// stop ends publishing until the next START. Reactor thread only.

#include "LoudCalcBase.h"
#include "LuActions.h"
#include "LuTypes.h"
#include "Singleton.h"

#include <cstdint>

namespace loudd {

class cLoudCalc
{
public:
    static cLoudCalc* GetInstance();
    static void DeleteInstance();

    [[nodiscard]] int LoudCalcInit() { return mEngine.LoudCalcInit(); }
    void LoudCalcCleanup() { mEngine.LoudCalcCleanup(); }
    void LoudCalcUpdate(uint64_t power, uint16_t truePeak) { mEngine.LoudCalcUpdate(power, truePeak); }

    void SendLoudnessData();
    void ApplyCommand(LuCmd_e cmd) { mActions.ApplyMainBoardCommand(cmd); }

    void SetEnableProbeData(bool enable) { glEnableProbeData = enable ? 1 : 0; }
    bool IsProbeDataEnabled() const { return glEnableProbeData != 0; }

private:
    friend class cSingleton<cLoudCalc>;
    cLoudCalc();
    ~cLoudCalc() = default;
    cLoudCalc(const cLoudCalc&) = delete;
    cLoudCalc& operator=(const cLoudCalc&) = delete;

    void Publish();

    cLoudCalcBase mEngine;
    cLuActions mActions;
    uint32_t glEnableProbeData = 0;
};

} // namespace loudd
