/*
 * Tells whether the tests run inside the network sandbox, by binding a TCP socket to each address
 * the sandbox has to provide. The option card's address is left out when CardNetns names a network
 * namespace for the card.
 */
#include "testsupport/Sandbox.h"

#include "MqNames.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// 0 when a TCP socket can be bound to the address (any port), else errno.
int TryBind(const char* address)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = 0;
    int result = 0;
    if (inet_pton(AF_INET, address, &sa.sin_addr) != 1)
        result = EINVAL;
    else if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0)
        result = errno;
    // The error is already saved in result, since close may overwrite errno.
    close(fd);
    return result;
}

} // namespace

std::string CardNetns()
{
    const char* mode = std::getenv("UNIT_SANDBOX");
    const char* netns = std::getenv("UNIT_CARD_NETNS");
    // Both variables are needed: a namespace without the card-host mode still gives the empty
    // string, which SandboxActive takes as no card host.
    return mode != nullptr && std::string(mode) == "card-host" && netns != nullptr ? netns : "";
}

bool SandboxActive(std::string* reason)
{
    const bool cardHost = !CardNetns().empty();
    for (const char* address : {mqnames::kMainBoardAddress, mqnames::kOptionCardAddress}) {
        if (cardHost && address == mqnames::kOptionCardAddress)
            continue;
        int error = TryBind(address);
        if (error == 0)
            continue;
        // The first address that fails ends the check, and a null reason is allowed.
        if (reason != nullptr)
            *reason = std::string("not inside the network sandbox: cannot bind ") + address +
                      " (" + strerror(error) + "); run it through testsupport/sandbox-run";
        return false;
    }
    return true;
}

} // namespace testsupport
