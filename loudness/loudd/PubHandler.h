#pragma once
// The main-board loudness program's publisher: "LoudnessData" (10 frames)
// every 100 ms on Lc1LoudnessDataPub.ipc for meter set 0, on TCP port
// 2300 + n of the main board for meter set n.

#include "LoudnessData.h"
#include "MqPubHandler.h"
#include "MqSock.h"
#include "Singleton.h"

#include <cstdint>

namespace loudd {

class cPubHandler : public MqPubHandler
{
public:
    static cPubHandler* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }

    // Binds the result socket; true when it exists afterwards.
    [[nodiscard]] bool Init(const char* cpIp_in);
    void DestroyLuDataPubMq() { mpLuDataPubSocket.reset(); }

    // Topic, the record, and the cluster id; true when sent, false without a
    // socket or when the send failed.
    bool SendLoudnessData(const LoudnessData_t& Lu_in, int16_t cluster_id);

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    friend class cSingleton<cPubHandler>;
    cPubHandler() = default;
    ~cPubHandler() override = default;

    MqSockPtr mpLuDataPubSocket;

    static uint32_t mlMeterSetNo;
};

} // namespace loudd
