#pragma once
// The analysis card's loudness measurement of one meter set and cluster: the
// shared measurement (LoudnessCalc.h) on the card's power scale with the
// card's command table, publishing the 12-frame "LoudnessData", and what is
// the card's own: the pause/stop freeze, the invalid-source records and the
// command and configuration state messages (repeated every 5 s). Runs on the
// reactor thread only.

#include "LoudnessCalc.h"
#include "Singleton.h"

#include <cstdint>
#include <string>

namespace cardloud {

class cLoudCalc : public cLoudnessCalc
{
public:
    static constexpr uint64_t kInvalidSrcRecords = 10;
    static constexpr uint64_t kInvalidSrcMarkedValid = 5;

    static cLoudCalc* GetInstance();
    static void DeleteInstance();

    // Every 5 s: the last command, and the configuration while the source is valid.
    void UpdateLoudnessStateAndConf();
    void SendCommand(LuCmd_e Cmd, bool repub);
    void SendCurrentConf(bool repub);

    // The card's table; a command it does not know is printed with its topic.
    void ApplyCommand(LuCmd_e cmd, const char* topic) override;
    // An accepted configuration or preset starts a new measurement.
    void Restart() { mActions.Restart(); }
    void Stop() { mActions.Stop(); }

    // A new source state; the invalid-source records start again.
    void SetInvalidSource(bool invalid);
    bool IsInvalidSource() const { return gbIsInvalidSrc; }
    void SetLuConf(const std::string& conf) { gsLuConf = conf; }
    const std::string& GetLuConf() const { return gsLuConf; }
    // Time stamp of the last command the dispatcher accepted.
    void SetLastCmdTimeStamp(uint32_t ts) { mlLastCmdTS = ts; }
    LuCmd_e GetLastCmdExecuted() const { return mLastCmdExecuted; }

private:
    friend class cSingleton<cLoudCalc>;
    cLoudCalc();
    ~cLoudCalc() override = default;

    void Publish(const LoudnessData_t& data) override;
    // While the source is invalid: its records, and no step.
    bool Measuring() override;
    const LoudnessData_t& RunningRecord() const override;
    void CarryOut(uint32_t action) override;
    void PublishInvalidSource();
    static int16_t ClusterId();
    static uint32_t MeterSet();
    static std::string StateTopic(const char* topic, bool repub);

    LoudnessData_t LuPausedData = kLuDataInvalid;
    LuCmd_e mLastCmdExecuted = LU_CMD_NONE;
    uint32_t mlLastCmdTS = 0;
    bool gbIsInvalidSrc = true;
    uint64_t glInvalidSrcCount = 0;
    std::string gsLuConf;
};

} // namespace cardloud
