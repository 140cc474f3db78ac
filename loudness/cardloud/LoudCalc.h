#pragma once
// The analysis card's loudness measurement of one meter set and cluster:
// the engine on the card's power scale, the action word with the card's
// command table, and the 100 ms publication step with its pause/stop
// freeze, the invalid-source records and the command and configuration
// state messages (repeated every 5 s). Runs on the reactor thread only.

#include "LoudCalcBase.h"
#include "LuActions.h"
#include "LuTypes.h"
#include "Singleton.h"

#include <cstdint>
#include <string>

namespace cardloud {

class cLoudCalc
{
public:
    static constexpr uint64_t kInvalidSrcRecords = 10;
    static constexpr uint64_t kInvalidSrcMarkedValid = 5;

    static cLoudCalc* GetInstance();
    static void DeleteInstance();

    // 0 on success, -1 when the engine's memory could not be had.
    [[nodiscard]] int LoudCalcInit();
    void LoudCalcCleanup();
    void LoudCalcUpdate(uint64_t power, uint16_t truePeak) { mEngine.LoudCalcUpdate(power, truePeak); }

    // The 100 ms publication step.
    void SendLoudnessData();
    // Every 5 s: the last command, and the configuration while the source is valid.
    void UpdateLoudnessStateAndConf();
    void SendCommand(LuCmd_e Cmd, bool repub);
    void SendCurrentConf(bool repub);

    // A loudness command: true when known, false (and printed) otherwise.
    bool ApplyCommand(LuCmd_e cmd, const char* topic);
    // An accepted configuration or preset starts a new measurement.
    void Restart() { mActions.Restart(); }
    void Stop() { mActions.Stop(); }

    void SetEnableProbeData(bool enable) { glEnableProbeData = enable ? 1 : 0; }
    bool IsProbeDataEnabled() const { return glEnableProbeData != 0; }
    // A new source state; the invalid-source records start again.
    void SetInvalidSource(bool invalid);
    bool IsInvalidSource() const { return gbIsInvalidSrc; }
    void SetLuConf(const std::string& conf) { gsLuConf = conf; }
    const std::string& GetLuConf() const { return gsLuConf; }
    // Time stamp of the last command the dispatcher accepted.
    void SetLastCmdTimeStamp(uint32_t ts) { mlLastCmdTS = ts; }
    LuCmd_e GetLastCmdExecuted() const { return mLastCmdExecuted; }

    const cLoudCalcBase& Engine() const { return mEngine; }
    uint32_t GetActionWord() const { return mActions.GetWord(); }

private:
    friend class cSingleton<cLoudCalc>;
    cLoudCalc();
    ~cLoudCalc() = default;
    cLoudCalc(const cLoudCalc&) = delete;
    cLoudCalc& operator=(const cLoudCalc&) = delete;

    void PublishInvalidSource();
    void CarryOutPending();
    void Publish(const LoudnessData_t& data);
    static int16_t ClusterId();
    static uint32_t MeterSet();
    static std::string StateTopic(const char* topic, bool repub);

    cLoudCalcBase mEngine;
    cLuActions mActions;
    LoudnessData_t LuPausedData = kLuDataInvalid;
    LuCmd_e mLastCmdExecuted = LU_CMD_NONE;
    uint32_t mlLastCmdTS = 0;
    uint32_t glEnableProbeData = 0;
    bool gbIsInvalidSrc = true;
    uint64_t glInvalidSrcCount = 0;
    std::string gsLuConf;
};

} // namespace cardloud
