#pragma once
// The probe's publisher: one PUB socket bound to a local endpoint and to TCP,
// as the hardware manager publishes its states.

#include "MqPubHandler.h"

#include <cstdint>

class cProbePublisher : public MqPubHandler
{
public:
    static cProbePublisher* GetInstance();
    static void DeleteInstance();

    // Binds the one socket to the local endpoint and to address:port.
    bool Bind(const char* address, uint32_t port);
    // {"Slot":s,"Count":n} on the state topic; n counts up from 1.
    bool PublishState();
    void Close() { DestroyMq(&mpStatesSock); }

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    cProbePublisher() = default;
    ~cProbePublisher() override { Close(); }

    MqSock_t* mpStatesSock = nullptr;
    uint32_t mlCount = 0;
    static cProbePublisher* mpInstance;
};
