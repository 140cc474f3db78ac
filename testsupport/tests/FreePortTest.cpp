#include "testsupport/FreePort.h"
#include "testsupport/RawZmqSocket.h"

#include <zmq.h>

#include <memory>
#include <string>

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

// A port held by a listener is not released; once the listener is gone
// (a ZeroMQ socket, closed in its I/O thread) it is, straight away or after
// the wait. Endpoints other than TCP are not waited for.
TEST(WaitTcpReleased, WaitsWhileAListenerHoldsThePort)
{
    const unsigned port = FreeTcpPort();
    ASSERT_GT(port, 0u);
    const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
    auto pub = std::make_unique<cRawZmqSocket>(ZMQ_PUB);
    ASSERT_TRUE(pub->Bind(endpoint));
    EXPECT_FALSE(WaitTcpReleased({endpoint}, Millis(50)));
    pub.reset();
    EXPECT_TRUE(WaitTcpReleased({endpoint, "ipc:///nowhere/x.ipc"}));
    EXPECT_EQ(ListenOn("127.0.0.1", port), 0);
}

} // namespace
