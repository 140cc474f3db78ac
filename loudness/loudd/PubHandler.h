#pragma once
// The main-board loudness program's publisher: "LoudnessData" (10 frames)
// every 100 ms on Lc1LoudnessDataPub.ipc for meter set 0, on TCP port
// 2300 + n of the main board for meter set n.

#include "LoudnessData.h"
#include "MqPubHandler.h"

#include <cstdint>

class cPubHandler : public MqPubHandler
{
public:
    static cPubHandler* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }

    // Binds the result socket; true when it exists afterwards.
    bool Init(const char* cpIp_in);
    bool HasSocket() const { return mpLuDataPubSocket != nullptr; }
    void DestroyLuDataPubMq() { DestroyMq(&mpLuDataPubSocket); }

    // Topic, the record, and the cluster id; false without a socket.
    bool SendLoudnessData(const LoudnessData_t& Lu_in, int16_t cluster_id);

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    cPubHandler() = default;
    ~cPubHandler() override { DestroyLuDataPubMq(); }

    MqSock_t* mpLuDataPubSocket = nullptr;

    static cPubHandler* mpPub;
    static uint32_t mlMeterSetNo;
};
