#pragma once
// The analysis-card loudness program's publisher: the shared "LoudnessData"
// (LoudnessPublisher.h) with valid source, last command and cluster id as its
// last of 12 frames, every 100 ms on the data socket, and the JSON command and
// configuration states on the state socket, per meter set and cluster:
//   data   ProbeLc1LoudnessDataPub-m<n>c<c>.ipc  (meter set 0: Lc1LoudnessDataPub.ipc)
//   state  ProbeLc1LoudnessStatePub-m<n>c<c>.ipc (meter set 0: the data name
//          as well, which the data socket already holds: no state output)

#include "LoudnessPublisher.h"
#include "Singleton.h"

#include <cstdint>
#include <string>

namespace cardloud {

class cPubHandler : public cLoudnessPublisher
{
public:
    static cPubHandler* GetInstance();
    // Destroys both sockets and frees the singleton; safe to call twice.
    static void DeleteInstance();

    // Meter set and cluster name the endpoints; set them before Init.
    static void SetMeterSetNo(uint32_t meterSet) { mlMeterSetNo = meterSet; }
    static void SetClusterNo(uint32_t cluster) { mlClusterNo = cluster; }

    // Binds both sockets (both are tried); true only when both exist. The
    // address is not used: both endpoints are local.
    [[nodiscard]] bool Init(const char* cpIp_in) override;
    [[nodiscard]] bool BindLuDataPubMq();
    [[nodiscard]] bool BindLuStatePubMq();
    void DestroyLuStatePubMq() { mpLuStatePubSocket.reset(); }
    void DestroySockets() override
    {
        DestroyLuDataPubMq();
        DestroyLuStatePubMq();
    }

    // The 12-frame "LoudnessData": topic, the record, valid source, last
    // command, cluster. False without a data socket or when the send failed.
    bool SendLoudnessData(const LoudnessData_t& Lu_in, int16_t is_valid_src_in, int16_t cmd_in, int16_t cluster_id)
    {
        return SendReadings(Lu_in, {is_valid_src_in, cmd_in, cluster_id});
    }
    // Topic and JSON text on the state socket; true when sent.
    bool SendJson(const char* cpTopic_in, const char* cpMessage_in);

    static std::string DataEndpointName(uint32_t meterSet, uint32_t cluster);
    static std::string StateEndpointName(uint32_t meterSet, uint32_t cluster);
    // True when the state messages travel on the data socket (meter set 0).
    static bool StateSharesDataSocket();

private:
    friend class cSingleton<cPubHandler>;
    cPubHandler() = default;
    ~cPubHandler() override = default;

    MqSockPtr mpLuStatePubSocket;

    static uint32_t mlMeterSetNo;
    static uint32_t mlClusterNo;
};

} // namespace cardloud
