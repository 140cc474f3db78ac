#pragma once
// The hardware manager's publisher: owns its PUB sockets. The states socket
// carries every JSON state document ("HwmHeadPhoneStatus", the SFP status
// ...); it is bound to the local endpoint "hwmStatesPub.ipc" and to TCP port
// 2000 of the board's address. Until it is bound it is null and senders skip
// their message.
//
// It is the drivers' state sink: the program installs it at start-up
// (cStateSink::Install) and the drivers' documents go out on the states
// socket; deleting it uninstalls it.
//
// Process-wide singleton; reactor thread only.

#include "LogSite.h"
#include "MqPubHandler.h"
#include "StateSink.h"

#include <cstdint>
#include <string>

namespace rackd {

class cPubHandler : public MqPubHandler, public cStateSink
{
public:
    // Creates the singleton on first use (slot -1, no socket bound) and
    // registers DeleteInstance at exit; null when creation failed.
    static cPubHandler* GetInstance();
    // Empties the address, destroys the sockets, frees the object. Safe to
    // call twice.
    static void DeleteInstance();

    // (Re)creates the states socket and binds it to tcp://<address>:2000 and
    // to the local endpoint. True when both binds succeeded; a failed bind is
    // logged and leaves its flag clear. A null address binds the local
    // endpoint only (and returns false).
    bool BindStatesSocket(const char* address);

    MqSock_t* GetStatesSocket() const { return mpStatesSock; }
    // Topic and document on the states socket; false when it is not there
    // or the send failed.
    bool Publish(const char* topic, const char* json) override;
    bool IsIpcBound() const { return mbIpcBound; }
    bool IsTcpBound() const { return mbTcpBound; }

    SITE_LOG_MEMBERS

private:
    cPubHandler();
    ~cPubHandler() override;
    void DestroyStatesSocket();

    static cPubHandler* mpInstance;

    uint32_t muPort;
    std::string msTcpAddress;
    std::string msIpcName;
    bool mbIpcBound = false;
    bool mbTcpBound = false;
    MqSock_t* mpStatesSock = nullptr;
};

} // namespace rackd
