/*
 * Publishes a small JSON state on one socket that is reachable both locally and over TCP.
 * GetInstance creates the single object, Bind opens the socket, and PublishState then sends on it
 * each time it is called. Bind has to succeed before the first publication.
 */
#include "ProbePublisher.h"

#include "ProbeNames.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

Logger* cProbePublisher::mpLogger = nullptr;
LogLevel_e cProbePublisher::mLogLevel = MsgLevel_Warn;

cProbePublisher* cProbePublisher::GetInstance()
{
    return cSingleton<cProbePublisher>::GetOrCreate(
        [] {
            // The logger is fetched before the object is made, so it is set by the time a member
            // can log.
            mpLogger = Logger::GetInstance();
            return new cProbePublisher();
        },
        nullptr);
}

void cProbePublisher::DeleteInstance()
{
    cSingleton<cProbePublisher>::Delete();
}

bool cProbePublisher::Bind(const char* address, uint32_t port)
{
    // The first call gets no socket and creates one; the second adds the TCP address to that same
    // socket. get() lends the pointer, and mpStatesSock stays the owner.
    mpStatesSock.reset(BindMqOverIpc(probe::kPubEndpoint, nullptr));
    if (mpStatesSock == nullptr || BindMqOverTcp(address, port, mpStatesSock.get()) == nullptr) {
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
    // Counted up before writing, so the first message carries 1. The count moves on even when
    // sending fails, which lets a receiver notice the gap.
    writer.Uint(++mlCount);
    writer.EndObject();
    return SendJson(mpStatesSock.get(), probe::kTopicState, buffer.GetString());
}
