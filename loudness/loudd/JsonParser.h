#pragma once
// The main-board loudness program's dispatcher: loudness commands, cluster
// selections and configurations forwarded by the main-board hardware
// manager, probe enabling from the application server, the heartbeat
// monitor's status and commands, and the hardware manager's raw loudness
// blocks ("LoudnessDspData", already weighted and summed). Reactor thread.

#include "JsonParseLuMessages.h"
#include "JsonParseSysStatus.h"
#include "Singleton.h"

#include <cstdint>

class MqFrames;

namespace loudd {

class cJsonParser : public cJsonParseSysStatus, public cLuSettingsParser
{
public:
    static cJsonParser* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }

    // 0 to go on, -1 to end the loop (a null topic). The program skeleton
    // handles "HbAppCmd" before this.
    int ParseMessage(const char* topic, const char* data);
    int ParseBinaryMessage(const char* topic, const MqFrames& data);

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    friend class cSingleton<cJsonParser>;
    cJsonParser() = default;
    ~cJsonParser() = default;
    cJsonParser(const cJsonParser&) = delete;
    cJsonParser& operator=(const cJsonParser&) = delete;

    // The "IOMX<topic>_<meter set>" form of this program's meter set.
    bool IsOwnProbeTopic(const char* topic, const char* base) const;
    void OnCluster(const char* data, bool compareMeterSet);
    void OnCommand(const char* data, bool compareMeterSet);
    void OnConfiguration(const char* data);
    void OnRawBlock(const MqFrames& data);

    static uint32_t mlMeterSetNo;
};

} // namespace loudd
