/*
 * Finds a TCP port that is free, and waits for ports to be given up. Both work by really binding a
 * socket and closing it again, so the answer holds for that moment and reserves nothing.
 */
#include "testsupport/FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

unsigned FreeTcpPort(const std::string& address)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the kernel pick an unused port, which getsockname then reads back. A result of 0
    // means failure.
    addr.sin_port = 0;
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
        return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    socklen_t len = sizeof(addr);
    unsigned port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

namespace {

// "tcp://a.b.c.d:port" -> address and port; false for anything else.
bool SplitTcp(const std::string& endpoint, sockaddr_in* addr)
{
    const std::string prefix = "tcp://";
    const size_t colon = endpoint.rfind(':');
    if (endpoint.compare(0, prefix.size(), prefix) != 0 || colon == std::string::npos || colon < prefix.size())
        return false;
    const std::string host = endpoint.substr(prefix.size(), colon - prefix.size());
    *addr = sockaddr_in{};
    addr->sin_family = AF_INET;
    addr->sin_port = htons(static_cast<uint16_t>(std::stoul(endpoint.substr(colon + 1))));
    return inet_pton(AF_INET, host.c_str(), &addr->sin_addr) == 1;
}

bool CanBind(const sockaddr_in& addr)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    // Lets the bind succeed while old connections linger in TIME_WAIT; a socket still listening on
    // the port makes it fail.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
}

} // namespace

bool WaitTcpReleased(const std::vector<std::string>& endpoints, Millis timeout)
{
    bool released = true;
    for (const std::string& endpoint : endpoints) {
        sockaddr_in addr;
        // The wait stands before the && so that later endpoints are waited for even after one has
        // timed out. The timeout counts per endpoint, and endpoints that are not TCP are skipped.
        if (SplitTcp(endpoint, &addr))
            released = WaitUntil([&] { return CanBind(addr); }, timeout) && released;
    }
    return released;
}

} // namespace testsupport
