#pragma once
// The card hardware manager's publisher:
//   states socket  TCP port 2000 of the card's address ("MXOptSDIStatus");
//   probe 0 meter data   ipc hwmProbeMeterDataPub-1.ipc ("ProbeMeterData-<probe>");
//   probe 0 raw loudness ipc hwmProbeLuRawDataPub-1.ipc ("ProbeLuRawData-<probe>").
// The local names carry 1 whatever the probe id. Binary messages go out
// little-endian (MqLittleEndian.h), one frame per field, all frames or none;
// the meter data in MqMeterData.h's form.
//
// A binary message that cannot be sent while the program runs is a fault:
// the program stops with a diagnostic naming the message. During shutdown
// (a stop signal, an interrupted send) it is only logged.
//
// Process-wide (cSingleton); reactor thread only.

#include "cardservice/MeterData.h"
#include "MqNames.h"
#include "MqPubHandler.h"
#include "MqSock.h"
#include "Singleton.h"

#include <cstdint>
#include <string>

namespace cardd {

class cPubHandler : public MqPubHandler
{
public:
    static constexpr uint32_t kStatesPort = mqnames::kOptionCardStatesPort;
    static constexpr int kLoudnessChannels = 16;
    static constexpr size_t kTopicSize = 128;

    static cPubHandler* GetInstance();
    static cPubHandler* Existing();
    static void DeleteInstance();

    // Binds the states socket to TCP port 2000 of address and the two
    // probe sockets (each failure logged). True when the TCP bind succeeded.
    [[nodiscard]] bool Init(const char* address);
    bool IsTcpBound() const { return mbTcpBound; }
    const std::string& Address() const { return msAddress; }

    // The seven frames of the probe meter data on probe socket 0: topic,
    // Peak (32 bytes), Ave (32), then four uint32. False, with nothing sent,
    // for an index other than 0 or without the socket; a null topic is
    // "MeterData". True when sent.
    bool SendProbeMeterData(int index, const MeterData_s& record, const char* topic);
    // The four frames of the raw loudness data on probe socket 0: topic,
    // 16 peak words (uint32, 64 bytes), 16 power sums (uint64, 128 bytes),
    // the preset count (uint32). False, with nothing sent, for an index
    // other than 0, without the socket or without a topic. True when sent.
    bool SendLoudnessRawData(int index, const uint64_t (&sums)[kLoudnessChannels],
                             const uint32_t (&peaks)[kLoudnessChannels], uint32_t presetCount, const char* topic);
    // Topic and JSON text on the states socket; true when sent (a failure
    // is logged).
    bool SendState(const char* topic, const char* json);

    // Destroys every socket and forgets the address.
    void Clean();

private:
    friend class cSingleton<cPubHandler>;
    cPubHandler() = default;
    ~cPubHandler() override = default;

    void BindProbe(MqSockPtr& socket, const char* prefix);
    bool SendFrames(MqSock_t* socket, const char* topic, const MqBytes* frames, size_t count);

    std::string msAddress;
    bool mbTcpBound = false;
    MqSockPtr mpStates;
    MqSockPtr mpProbeMeterData;
    MqSockPtr mpProbeRawLoudness;
};

} // namespace cardd
