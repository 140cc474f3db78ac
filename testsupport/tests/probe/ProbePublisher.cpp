#include "ProbePublisher.h"

#include "ProbeNames.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <new>

cProbePublisher* cProbePublisher::mpInstance = nullptr;
Logger* cProbePublisher::mpLogger = nullptr;
LogLevel_e cProbePublisher::mLogLevel = MsgLevel_Warn;

cProbePublisher* cProbePublisher::GetInstance()
{
    if (mpInstance == nullptr) {
        mpInstance = new (std::nothrow) cProbePublisher();
        if (mpInstance != nullptr) {
            mpLogger = Logger::GetInstance();
            atexit(DeleteInstance);
        }
    }
    return mpInstance;
}

void cProbePublisher::DeleteInstance()
{
    delete mpInstance;
    mpInstance = nullptr;
}

bool cProbePublisher::Bind(const char* address, uint32_t port)
{
    mpStatesSock = BindMqOverIpc(probe::kPubEndpoint, nullptr);
    if (mpStatesSock == nullptr || BindMqOverTcp(address, port, mpStatesSock) == nullptr) {
        if (mpLogger != nullptr && MsgLevel_Error >= mLogLevel)
            mpLogger->Error("%s|%u|\"Failed to bind the state publisher\"", "ProbePublisher.cpp",
                            static_cast<unsigned>(__LINE__));
        return false;
    }
    return true;
}

bool cProbePublisher::PublishState()
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("Slot");
    writer.Int(GetSlot());
    writer.Key("Count");
    writer.Uint(++mlCount);
    writer.EndObject();
    return SendJson(mpStatesSock, probe::kTopicState, buffer.GetString());
}
