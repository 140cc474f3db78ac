/*
 * Opens the local endpoints that carry the loudness readings and the JSON states, and picks the
 * socket for each state message. The endpoint names are built from the static meter set and
 * cluster numbers, which are read again at every bind and state send, so they must not change
 * after Init. Meter set 0 gives both streams one name, and a single socket then carries both.
 */
#include "cardloud/PubHandler.h"

#include "LogSite.h"
#include "MqNames.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace cardloud {

uint32_t cPubHandler::mlMeterSetNo = 1;
uint32_t cPubHandler::mlClusterNo = 1;

namespace {

std::string PerSetName(const char* prefix, uint32_t meterSet, uint32_t cluster)
{
    // Prefix and cluster are ignored here, which is what makes the data and state names equal for
    // meter set 0. Otherwise set 2, cluster 3 gives the data name
    // ProbeLc1LoudnessDataPub-m2c3.ipc.
    if (meterSet == 0)
        return mqnames::kLc1LoudnessDataPub;
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), mqnames::kMeterSetClusterSuffixFormat, meterSet, cluster);
    return prefix + std::string(suffix);
}

} // namespace

cPubHandler* cPubHandler::GetInstance()
{
    // The base constructor starts CZMQ before the instance is registered.
    return cSingleton<cPubHandler>::GetOrCreate(
        [] {
            mpLogger = Logger::GetInstance();
            return new cPubHandler();
        },
        nullptr);
}

void cPubHandler::DeleteInstance()
{
    cSingleton<cPubHandler>::Delete();
}

std::string cPubHandler::DataEndpointName(uint32_t meterSet, uint32_t cluster)
{
    return PerSetName(mqnames::kProbeLc1LoudnessDataPubPrefix, meterSet, cluster);
}

std::string cPubHandler::StateEndpointName(uint32_t meterSet, uint32_t cluster)
{
    return PerSetName(mqnames::kProbeLc1LoudnessStatePubPrefix, meterSet, cluster);
}

bool cPubHandler::StateSharesDataSocket()
{
    return StateEndpointName(mlMeterSetNo, mlClusterNo) == DataEndpointName(mlMeterSetNo, mlClusterNo);
}

bool cPubHandler::Init(const char*)
{
    // Data comes first because for meter set 0 the state result is just whether the data socket
    // exists. Separate variables keep a failed data bind from skipping the state bind.
    const bool data = BindLuDataPubMq();
    const bool state = BindLuStatePubMq();
    return data && state;
}

bool cPubHandler::BindLuDataPubMq()
{
    // An existing socket is kept, so a repeated call binds nothing new; after a failure the
    // pointer is still null and the next call tries again.
    if (mpLuDataPubSocket == nullptr) {
        const std::string name = DataEndpointName(mlMeterSetNo, mlClusterNo);
        mpLuDataPubSocket.reset(BindMqOverIpc(name.c_str(), nullptr));
        if (mpLuDataPubSocket == nullptr)
            SITE_ERROR("Failed to bind %s", name.c_str());
    }
    return mpLuDataPubSocket != nullptr;
}

bool cPubHandler::BindLuStatePubMq()
{
    // Meter set 0 names both streams alike: a second bind of that name could
    // only fail and lose every state message, so they share the data socket.
    if (StateSharesDataSocket())
        return mpLuDataPubSocket != nullptr;
    if (mpLuStatePubSocket == nullptr) {
        const std::string name = StateEndpointName(mlMeterSetNo, mlClusterNo);
        mpLuStatePubSocket.reset(BindMqOverIpc(name.c_str(), nullptr));
        if (mpLuStatePubSocket == nullptr)
            SITE_ERROR("Failed to bind %s", name.c_str());
    }
    return mpLuStatePubSocket != nullptr;
}

bool cPubHandler::SendJson(const char* cpTopic_in, const char* cpMessage_in)
{
    MqSock_t* socket = StateSharesDataSocket() ? mpLuDataPubSocket.get() : mpLuStatePubSocket.get();
    return MqPubHandler::SendJson(socket, cpTopic_in, cpMessage_in);
}

} // namespace cardloud
