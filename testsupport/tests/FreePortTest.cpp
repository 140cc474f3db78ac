#include "testsupport/FreePort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// 0 when `port` on `address` can be bound and listened on; else errno.
int ListenOn(const char* address, unsigned port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &addr.sin_addr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int result = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 1) != 0)
        result = errno;
    close(fd);
    return result;
}

TEST(FreeTcpPort, GivesABindablePortOnLoopback)
{
    const unsigned port = FreeTcpPort();
    ASSERT_GT(port, 0u);
    ASSERT_LE(port, 65535u);
    EXPECT_EQ(ListenOn("127.0.0.1", port), 0);
}

TEST(FreeTcpPort, AnotherLoopbackAddressWorksToo)
{
    const unsigned port = FreeTcpPort("127.0.0.2");
    ASSERT_GT(port, 0u);
    EXPECT_EQ(ListenOn("127.0.0.2", port), 0);
}

TEST(FreeTcpPort, NothingForAddressesThatAreNotHere)
{
    EXPECT_EQ(FreeTcpPort("not an address"), 0u);
    EXPECT_EQ(FreeTcpPort(""), 0u);
    EXPECT_EQ(FreeTcpPort("192.0.2.1"), 0u); // documentation range, never local
}

} // namespace
