// Runs inside testsupport/sandbox-run (registered with SANDBOX).
#include "testsupport/Sandbox.h"

#include "MqNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

sockaddr_in Address(const char* ip, uint16_t port)
{
    // Zeroing the whole struct also clears the padding bytes that bind and connect receive.
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, ip, &sa.sin_addr);
    return sa;
}

} // namespace

TEST(Sandbox, BoardAddressesAreBindableAndReachEachOther)
{
    UNIT_REQUIRE_SANDBOX();
    // The hardware manager's state port on the main board, from the card.
    int server = socket(AF_INET, SOCK_STREAM, 0);
    // The same address structure serves twice: the server binds to it and the client later
    // connects to it.
    sockaddr_in main = Address(mqnames::kMainBoardAddress, mqnames::kHwmStatesPort);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&main), sizeof(main)), 0);
    ASSERT_EQ(listen(server, 1), 0);

    int client = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 leaves the choice of port to the kernel while fixing the source address. Without this
    // bind the kernel would also choose the address, and the peer check below would prove nothing
    // about the card's address.
    sockaddr_in card = Address(mqnames::kOptionCardAddress, 0);
    ASSERT_EQ(bind(client, reinterpret_cast<sockaddr*>(&card), sizeof(card)), 0);
    // The kernel completes the handshake into the listen backlog, so connect returns before accept
    // is called and one thread can play both ends.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&main), sizeof(main)), 0);
    sockaddr_in peer {};
    socklen_t len = sizeof(peer);
    int accepted = accept(server, reinterpret_cast<sockaddr*>(&peer), &len);
    ASSERT_GE(accepted, 0);
    char text[INET_ADDRSTRLEN];
    EXPECT_STREQ(inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text)), mqnames::kOptionCardAddress);
    close(accepted);
    close(client);
    close(server);
}

TEST(Sandbox, TheNamespaceHoldsOnlyItsOwnInterfaces)
{
    UNIT_REQUIRE_SANDBOX();
    const char* mode = getenv("UNIT_SANDBOX");
    ASSERT_NE(mode, nullptr) << "not started by sandbox-run";
    std::vector<std::string> names;
    struct if_nameindex* list = if_nameindex();
    ASSERT_NE(list, nullptr);
    // The array that if_nameindex returns ends with an entry whose index is 0, not with a null
    // pointer.
    for (struct if_nameindex* i = list; i->if_index != 0; ++i)
        names.emplace_back(i->if_name);
    if_freenameindex(list);
    std::vector<std::string> expected = {"lo"};
    if (std::string(mode) == "veth")
        expected = {"lo", "unit0", "unit1"};
    // The kernel's order is not alphabetical by contract, so the names are sorted to match the
    // expected lists, which are written in sorted order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
}
