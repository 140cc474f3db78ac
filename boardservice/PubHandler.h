#pragma once
// The hardware manager's publisher: owns its PUB sockets. The states socket
// carries every JSON state document ("HwmHeadPhoneStatus", the SFP status
// ...); it is bound to the local endpoint "hwmStatesPub.ipc" and to TCP port
// 2000 of the board's address. Until it is bound it is null and senders skip
// their message. The binary sockets: the meter data ("MeterData" on
// "hwmMeterDataPub.ipc"), the probe's meter data ("ProbeMeterData-1" on TCP
// 169.254.2.2:2101, whatever the board address), the programme's raw
// loudness blocks ("LoudnessDspData" on "hwmProg1LoudnessDataPub.ipc") and
// the probe's ("IOMXLoudnessDspData_1" on "hwmProbeLuDataPub-1.ipc"). Of the
// four probe slots of each kind only the first is ever bound.
//
// The meter-data message has the form MqMeterData.h sets out; the raw
// loudness message is the topic, the true peak (uint16) and the power
// (uint64), little-endian (MqLittleEndian.h).
//
// It is the drivers' state sink: the program installs it at start-up
// (cStateSink::Install) and the drivers' documents go out on the states
// socket; deleting it uninstalls it.
//
// Process-wide singleton; reactor thread only.

#include "FpgaMeters.h"
#include "LogSite.h"
#include "MqPubHandler.h"
#include "MqSock.h"
#include "StateSink.h"

#include <cstdint>
#include <string>

template <class T> class cSingleton;

namespace rackd {

class cPubHandler : public MqPubHandler, public cStateSink
{
public:
    // Creates the singleton on first use (slot -1, no socket bound); null
    // when creation failed.
    static cPubHandler* GetInstance();
    static cPubHandler* Existing();
    // Destroys the sockets, frees the object. Safe to call twice.
    static void DeleteInstance();
    cPubHandler(const cPubHandler&) = delete;
    cPubHandler& operator=(const cPubHandler&) = delete;

    static constexpr int kProbes = 4;

    // (Re)creates the states socket and binds it to tcp://<address>:2000 and
    // to the local endpoint. True when both binds succeeded; a failed bind is
    // logged and leaves its flag clear. A null address binds the local
    // endpoint only (and returns false).
    bool BindStatesSocket(const char* address);
    // The states socket as above, then each binary socket that does not exist
    // yet. True only when the states socket is bound to both endpoints and
    // the meter-data and programme-loudness sockets exist.
    [[nodiscard]] bool Init(const char* address);
    // The first probe's sockets; true when bound (each logs either way).
    bool BindProbeTcpPubMq();
    bool BindProbeIpcPubMq();

    // Teardown: each destroys and forgets its sockets.
    void DestroyStatesPubMq();
    void DestroyMeterDataPubMq();
    void DestroyProbeTcpPubMqs();
    void DestroyProbeIpcPubMqs();
    void DestroyProg1LoudnessPubMq();

    // The meter-data message on the meter-data socket (topic "MeterData"
    // when null). 0 without sending when the socket does not exist, else 1.
    int SendMeterData(const FpgaMeterData_t& record, const char* topic);
    // The same on probe `probe`'s TCP socket; only probe 0 exists (0 for
    // any other).
    int SendProbeMeterData(int probe, const FpgaMeterData_t& record, const char* topic);
    // The raw loudness message on the programme socket (topic
    // "LoudnessDspData" when null); true when the last frame was sent.
    bool SendLoudnessData(uint64_t power, uint16_t truePeak, const char* topic);
    // The same on probe `probe`'s local socket; only probe 0 exists.
    bool SendProbeLoudnessData(int probe, uint64_t power, uint16_t truePeak, const char* topic);

    bool HasMeterDataSocket() const { return mpMeterDataSock != nullptr; }
    bool HasProg1LoudnessSocket() const { return mpProg1LoudnessSock != nullptr; }
    bool HasProbeTcpSocket(int probe) const { return probe >= 0 && probe < kProbes && mpProbeTcpSock[probe]; }
    bool HasProbeIpcSocket(int probe) const { return probe >= 0 && probe < kProbes && mpProbeIpcSock[probe]; }

    MqSock_t* GetStatesSocket() const { return mpStatesSock.get(); }
    // Topic and document on the states socket; false when it is not there
    // or the send failed.
    bool Publish(const char* topic, const char* json) override;
    // Topic and one 4-byte little-endian frame on the states socket; false
    // when it is not there or the send failed.
    bool PublishUint32(const char* topic, uint32_t value);
    bool IsIpcBound() const { return mbIpcBound; }
    bool IsTcpBound() const { return mbTcpBound; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cPubHandler>;
    cPubHandler();
    ~cPubHandler() override;
    void DestroyStatesSocket();

    uint32_t muPort;
    std::string msTcpAddress;
    std::string msIpcName;
    bool mbIpcBound = false;
    bool mbTcpBound = false;
    MqSockPtr mpStatesSock;
    MqSockPtr mpMeterDataSock;
    MqSockPtr mpProbeTcpSock[kProbes];
    MqSockPtr mpProbeIpcSock[kProbes];
    MqSockPtr mpProg1LoudnessSock;
};

} // namespace rackd
