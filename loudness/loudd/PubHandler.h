#pragma once
// The main-board loudness program's publisher: the shared "LoudnessData"
// (LoudnessPublisher.h) with the cluster id as its last of 10 frames, every
// 100 ms on Lc1LoudnessDataPub.ipc for meter set 0, on TCP port 2300 + n of
// the main board for meter set n.

#include "LoudnessPublisher.h"
#include "Singleton.h"

#include <cstdint>

namespace loudd {

class cPubHandler : public cLoudnessPublisher
{
public:
    static cPubHandler* GetInstance();
    static void DeleteInstance();

    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }

    // Binds the result socket; true when it exists afterwards.
    [[nodiscard]] bool Init(const char* cpIp_in) override;

    // Topic, the record, and the cluster id; true when sent, false without a
    // socket or when the send failed.
    bool SendLoudnessData(const LoudnessData_t& Lu_in, int16_t cluster_id)
    {
        return SendReadings(Lu_in, {cluster_id});
    }

private:
    friend class cSingleton<cPubHandler>;
    cPubHandler() = default;
    ~cPubHandler() override = default;

    static uint32_t mlMeterSetNo;
};

} // namespace loudd
