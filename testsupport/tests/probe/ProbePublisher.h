#pragma once
// The probe's publisher: one PUB socket bound to a local endpoint and to TCP,
// as the hardware manager publishes its states.

#include "MqPubHandler.h"
#include "MqSock.h"
#include "Singleton.h"

#include <cstdint>

class cProbePublisher : public MqPubHandler
{
public:
    static cProbePublisher* GetInstance();
    static void DeleteInstance();

    // Binds the one socket to the local endpoint and to address:port.
    // True when both binds succeeded.
    [[nodiscard]] bool Bind(const char* address, uint32_t port);
    // {"Slot":s,"Count":n} on the state topic; n counts up from 1. True
    // when sent.
    bool PublishState();
    void Close() { mpStatesSock.reset(); }

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    friend class cSingleton<cProbePublisher>;
    cProbePublisher() = default;
    ~cProbePublisher() override = default;

    MqSockPtr mpStatesSock;
    uint32_t mlCount = 0;
};
