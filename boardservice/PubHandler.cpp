/*
 * Owns the sockets the hardware manager publishes on and turns records into message frames. Init
 * binds them, and the Send and Publish methods then pick a socket and pass the frames to
 * MqPubHandler. A missing socket makes a send return 0 or false, so callers need not wait for
 * Init. The states socket serves two endpoints at once, while each binary socket has a single one.
 */
#include "boardservice/PubHandler.h"

#include "MqEndpoint.h"
#include "MqLoudnessDspData.h"
#include "MqMeterData.h"
#include "MqNames.h"
#include "MqStateWord.h"
#include "Singleton.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace rackd {

Logger* cPubHandler::mpLogger = nullptr;
LogLevel_e cPubHandler::mLogLevel = MsgLevel_Debug;

// Port and local name are fixed here; the board's address arrives with each bind.
cPubHandler::cPubHandler() : muPort(mqnames::kHwmStatesPort), msIpcName(mqnames::kHwmStatesIpc)
{
    mpLogger = Logger::GetInstance();
}

cPubHandler::~cPubHandler()
{
    DestroyStatesSocket();
    DestroyMeterDataPubMq();
    DestroyProbeTcpPubMqs();
    DestroyProbeIpcPubMqs();
    DestroyProg1LoudnessPubMq();
}

cPubHandler* cPubHandler::GetInstance()
{
    return cSingleton<cPubHandler>::GetOrCreate([] { return new cPubHandler(); }, [](const char* what) {
        SITE_CRITICAL("Exception in cPubHandler::GetInstance%s.", what);
    });
}

cPubHandler* cPubHandler::Existing() { return cSingleton<cPubHandler>::Existing(); }

void cPubHandler::DeleteInstance() { cSingleton<cPubHandler>::Delete(); }

void cPubHandler::DestroyStatesSocket()
{
    // The flags go with the socket, so they cannot report a bind for one that no longer exists.
    mpStatesSock.reset();
    mbIpcBound = false;
    mbTcpBound = false;
}

bool cPubHandler::BindStatesSocket(const char* address)
{
    // A repeated call starts over: the old socket still holds the same endpoints, so it has to go
    // before they are bound again.
    if (mpStatesSock || mbIpcBound || mbTcpBound) {
        msTcpAddress.clear();
        DestroyStatesSocket();
    }
    msTcpAddress = address != nullptr ? address : "";
    MqSock_t* sock = nullptr;
    if (address != nullptr)
        sock = MqPubHandler::BindMqOverTcp(address, muPort, nullptr);
    mbTcpBound = sock != nullptr;
    // A null address ends up here as well, logged with an empty host.
    if (!mbTcpBound)
        SITE_CRITICAL("Failed to bind to tcp://%s:%u", msTcpAddress.c_str(), muPort);
    // Passing the TCP socket adds the local endpoint to it, so one send reaches subscribers on
    // both. When sock is null, the local bind makes a socket of its own.
    MqSock_t* bound = MqPubHandler::BindMqOverIpc(msIpcName.c_str(), sock);
    mbIpcBound = bound != nullptr;
    if (!mbIpcBound)
        SITE_CRITICAL("Failed to bind to ipc://%s/%s", kMqFolder, msIpcName.c_str());
    // Ownership is taken only here. If just the local bind failed, the TCP socket is kept and
    // Publish goes on working through it; if both failed, the pointer stays empty.
    mpStatesSock.reset(bound != nullptr ? bound : sock);
    return mbTcpBound && mbIpcBound;
}

void cPubHandler::DestroyStatesPubMq()
{
    // The address is forgotten here and not in DestroyStatesSocket, which leaves it alone.
    msTcpAddress.clear();
    DestroyStatesSocket();
}

void cPubHandler::DestroyMeterDataPubMq() { mpMeterDataSock.reset(); }

void cPubHandler::DestroyProbeTcpPubMqs()
{
    // Covers all slots, though only the first is ever filled; resetting an empty one does nothing.
    for (MqSockPtr& sock : mpProbeTcpSock)
        sock.reset();
}

void cPubHandler::DestroyProbeIpcPubMqs()
{
    for (MqSockPtr& sock : mpProbeIpcSock)
        sock.reset();
}

void cPubHandler::DestroyProg1LoudnessPubMq() { mpProg1LoudnessSock.reset(); }

namespace {

// A socket of its own bound to the local endpoint; empty when the bind failed.
MqSockPtr BindLocal(const char* name)
{
    return MqSockPtr(MqPubHandler::BindMqOverIpc(name, nullptr));
}

} // namespace

bool cPubHandler::Init(const char* address)
{
    // The states socket is rebuilt on every call, because the address may have changed. The binary
    // sockets do not depend on it and are bound only when missing, so a second Init leaves working
    // ones undisturbed and retries the failed ones.
    const bool states = BindStatesSocket(address);
    if (!mpMeterDataSock) {
        mpMeterDataSock = BindLocal(mqnames::kHwmMeterDataPub);
        if (!mpMeterDataSock)
            SITE_CRITICAL("Failed to bind to ipc://%s/%s", kMqFolder, mqnames::kHwmMeterDataPub);
    }
    if (!mpProg1LoudnessSock) {
        mpProg1LoudnessSock = BindLocal(mqnames::kProg1LoudnessDataPub);
        if (!mpProg1LoudnessSock)
            SITE_CRITICAL("Failed to bind to ipc://%s/%s", kMqFolder, mqnames::kProg1LoudnessDataPub);
    }
    (void)BindProbeTcpPubMq(); // logged; the probe is optional
    (void)BindProbeIpcPubMq();
    // The result leaves out the two probe binds.
    return states && mpMeterDataSock && mpProg1LoudnessSock;
}

bool cPubHandler::BindProbeTcpPubMq()
{
    // The probe's meter data always goes out on the main board's address.
    const unsigned port = mqnames::kProbeMeterDataPortBase + 1;
    // A socket from an earlier call is kept, and the call then reports success again.
    if (!mpProbeTcpSock[0])
        mpProbeTcpSock[0] = MqSockPtr(MqPubHandler::BindMqOverTcp(mqnames::kMainBoardAddress, port, nullptr));
    if (!mpProbeTcpSock[0]) {
        SITE_ERROR("Failed to bind Probe IP:Port %s:%u", mqnames::kMainBoardAddress, port);
        return false;
    }
    SITE_INFO("Binded Probe IP:Port %s:%u", mqnames::kMainBoardAddress, port);
    return true;
}

bool cPubHandler::BindProbeIpcPubMq()
{
    // The name carries probe number 1, while the socket sits in slot 0.
    const std::string name = mqnames::MeterSetIpcName(mqnames::kProbeLuDataPubPrefix, 1);
    if (!mpProbeIpcSock[0])
        mpProbeIpcSock[0] = BindLocal(name.c_str());
    if (!mpProbeIpcSock[0]) {
        SITE_ERROR("Failed to bind Probe IPC %s", name.c_str());
        return false;
    }
    SITE_INFO("Binded Probe IPC %s", name.c_str());
    return true;
}

namespace {

bool SendMeterFrames(MqSock_t* sock, const FpgaMeterData_t& r, const char* topic)
{
    // The copy below writes as many levels as the source array holds, so a longer source would run
    // past the end of the record.
    static_assert(std::size(FpgaMeterData_t{}.peak) == MqMeterData::kMeters, "one level per meter of the message");
    MqMeterData::Record record;
    std::copy(std::begin(r.peak), std::end(r.peak), record.peak);
    std::copy(std::begin(r.average), std::end(r.average), record.average);
    // From here on the two structures name the same values differently: pairMask becomes phase,
    // one becomes clockLock and channelMask becomes validSources.
    record.phase = r.pairMask;
    record.clockLock = r.one;
    record.validSources = r.channelMask;
    record.presetCount = r.presetCount;
    const MqMeterData frames(record);
    return MqPubHandler::SendBinaryFrames(sock, topic, frames.Frames(), MqMeterData::kFrames);
}

bool SendLoudnessFrames(MqSock_t* sock, uint64_t power, uint16_t truePeak, const char* topic)
{
    // The message takes the peak first and the power second, the reverse of this function's
    // parameters.
    const MqLoudnessDspData frames({truePeak, power});
    return MqPubHandler::SendBinaryFrames(sock, topic, frames.Frames(), MqLoudnessDspData::kFrames);
}

} // namespace

int cPubHandler::SendMeterData(const FpgaMeterData_t& record, const char* topic)
{
    if (!mpMeterDataSock)
        return 0;
    (void)SendMeterFrames(mpMeterDataSock.get(), record, topic != nullptr ? topic : mqnames::kTopicMeterData);
    return 1; // a PUB socket drops what nobody takes; nothing to retry
}

int cPubHandler::SendProbeMeterData(int probe, const FpgaMeterData_t& record, const char* topic)
{
    // The probe number is tested before the slot is used, so another index never reaches the
    // array.
    if (probe != 0 || !mpProbeTcpSock[0])
        return 0;
    (void)SendMeterFrames(mpProbeTcpSock[0].get(), record, topic != nullptr ? topic : mqnames::kTopicProbeMeterData1);
    return 1;
}

bool cPubHandler::SendLoudnessData(uint64_t power, uint16_t truePeak, const char* topic)
{
    // Unlike SendMeterData, the outcome of the send itself is returned, so false means either no
    // socket or a failed send.
    return mpProg1LoudnessSock &&
           SendLoudnessFrames(mpProg1LoudnessSock.get(), power, truePeak,
                              topic != nullptr ? topic : mqnames::kTopicLoudnessDspData);
}

bool cPubHandler::SendProbeLoudnessData(int probe, uint64_t power, uint16_t truePeak, const char* topic)
{
    // There is no default topic here: a null one is refused, whereas the programme's send falls
    // back to its own.
    if (probe != 0 || !mpProbeIpcSock[0] || topic == nullptr)
        return false;
    return SendLoudnessFrames(mpProbeIpcSock[0].get(), power, truePeak, topic);
}

bool cPubHandler::Publish(const char* topic, const char* json)
{
    // An unbound states socket gives false without trying to send; the document is not queued for
    // later.
    return mpStatesSock && MqPubHandler::SendJson(mpStatesSock.get(), topic, json);
}

bool cPubHandler::PublishUint32(const char* topic, uint32_t value)
{
    const MqStateWord frame(value);
    // Shares the socket with the JSON documents, so subscribers tell this binary word from them by
    // its topic.
    return mpStatesSock &&
           MqPubHandler::SendBinaryFrames(mpStatesSock.get(), topic, frame.Frames(), MqStateWord::kFrames);
}

} // namespace rackd
