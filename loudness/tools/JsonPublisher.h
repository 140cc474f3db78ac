#pragma once
// Stands in for a JSON publisher outside the loudness programs (the
// application servers, the hardware manager's states socket): one PUB socket
// of the messaging core bound to local and TCP endpoints. One thread.

#include "MqSock.h"

#include <cstdint>
#include <string>

class cJsonPublisher
{
public:
    // Each bind adds an endpoint; false, with Error(), when it failed.
    [[nodiscard]] bool BindIpc(const char* name);
    [[nodiscard]] bool BindTcp(const char* address, uint32_t port);
    const std::string& Error() const { return msError; }

    // The topic frame and the JSON text; true when sent.
    bool Publish(const std::string& topic, const char* json);

private:
    bool Took(zsock_t* bound, const std::string& endpoint);

    MqSockPtr mpSock;
    std::string msError;
};
