/*
 * Builds ipc and tcp endpoint strings, a null name or address counting as empty, and creates the
 * ipc folder.
 */
#include "MqEndpoint.h"

#include "RunRoot.h"

std::string MqIpcFolder()
{
    return UnitPath(kMqFolder);
}

std::string MqIpcEndpoint(const char* name)
{
    return "ipc://" + MqIpcFolder() + "/" + (name ? name : "");
}

std::string MqTcpEndpoint(const char* address, unsigned port)
{
    return "tcp://" + std::string(address ? address : "") + ":" + std::to_string(port);
}

int MqEnsureIpcFolder()
{
    // Sticky bit: all users may add sockets, but not remove another's.
    return MakeFolderPath(MqIpcFolder(), 01777);
}
