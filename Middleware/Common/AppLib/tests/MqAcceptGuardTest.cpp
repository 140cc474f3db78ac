// The accept guard on real sockets, in a child process whose descriptor
// limit is lowered (the test's own stays as it is): a connection accepted
// under the limit less the reserve passes; one accepted past it is closed
// and the accept says EAGAIN; at the limit itself the spare descriptor is
// given up to take the waiting connection, so the listener is no longer
// ready, and opened again (also when it could not be opened at first); an
// accept's other errors pass unchanged.

#include "MqAcceptGuard.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kLimit = 128;

// A TCP listener on the loopback and the port it got.
int Listen(unsigned short* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    *port = ntohs(address.sin_port);
    return fd;
}

int Connect(unsigned short port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True when `fd` becomes readable within a second.
bool Ready(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 1000) == 1;
}

// True once the other end closed the connection: end of stream.
bool Ended(int fd)
{
    char byte = 0;
    return Ready(fd) && recv(fd, &byte, 1, 0) == 0;
}

// Opens descriptors until the next would be `number` (or the limit).
std::vector<int> FillUpTo(int number)
{
    std::vector<int> filler;
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;) {
        filler.push_back(fd);
        if (fd + 1 >= number)
            break;
    }
    return filler;
}

enum class Case { UnderTheReserve, PastTheReserve, AtTheLimit, SpareGoneWhenArmed, NotASocket };

struct Row_t
{
    const char* name;
    Case what;
};

void PrintTo(const Row_t& row, std::ostream* out)
{
    *out << row.name;
}

// A peer connects, this process's descriptors are opened up to `upTo`, and
// the listener's connection is accepted: the guard must close it, say
// EAGAIN and leave the listener no longer ready. The filler is closed after.
void ExpectRefused(int listener, unsigned short port, int upTo, const char* where)
{
    SCOPED_TRACE(where);
    const uint64_t before = MqAcceptsRefused();
    const int peer = Connect(port);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(Ready(listener));
    const std::vector<int> filler = FillUpTo(upTo);
    errno = 0;
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int error = errno;
    pollfd p{listener, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    for (const int fd : filler)
        close(fd);
    EXPECT_EQ(accepted, -1);
    EXPECT_EQ(error, EAGAIN);
    EXPECT_EQ(MqAcceptsRefused(), before + 1);
    EXPECT_EQ(ready, 0) << "the listener is still ready: it would spin";
    EXPECT_TRUE(Ended(peer)) << "the refused connection was left open";
    close(peer);
}

// One row in the child: gtest's failures there make its status.
void RunRow(Case what)
{
    const rlimit lowered{kLimit, kLimit};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const int firstRefused = kLimit - kMqOwnDescriptors;
    if (what == Case::NotASocket) {
        ASSERT_EQ(MqGuardAccepts(kLimit), firstRefused);
        errno = 0;
        EXPECT_EQ(accept(STDERR_FILENO, nullptr, nullptr), -1);
        EXPECT_EQ(errno, ENOTSOCK);
        EXPECT_EQ(MqAcceptsRefused(), 0u);
        return;
    }
    unsigned short port = 0;
    const int listener = Listen(&port);
    ASSERT_GE(listener, 0);
    if (what == Case::SpareGoneWhenArmed) {
        // Armed with every descriptor taken: no spare could be opened.
        std::vector<int> filler = FillUpTo(kLimit);
        ASSERT_EQ(MqGuardAccepts(kLimit), firstRefused);
        for (const int fd : filler)
            close(fd);
        // A refusal frees a descriptor: the spare is opened then, and the
        // next exhaustion can shed.
        ExpectRefused(listener, port, firstRefused, "past the reserve");
        ExpectRefused(listener, port, kLimit, "at the limit");
        return;
    }
    ASSERT_EQ(MqGuardAccepts(kLimit), firstRefused);
    if (what == Case::UnderTheReserve) {
        const int peer = Connect(port);
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(Ready(listener));
        const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(accepted, 0);
        EXPECT_LT(accepted, firstRefused);
        EXPECT_EQ(MqAcceptsRefused(), 0u);
        EXPECT_FALSE(Ended(peer)) << "an accepted connection under the reserve was closed";
        return;
    }
    const int upTo = what == Case::PastTheReserve ? firstRefused : kLimit;
    ExpectRefused(listener, port, upTo, "the first time");
    // The spare was opened again: the next time holds as well.
    ExpectRefused(listener, port, upTo, "the second time");
}

class MqAcceptGuardTest : public ::testing::TestWithParam<Row_t>
{
};

TEST_P(MqAcceptGuardTest, TheAcceptKeepsTheProgramsLastDescriptors)
{
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunRow(GetParam().what);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed (above)";
}

INSTANTIATE_TEST_SUITE_P(Rows, MqAcceptGuardTest,
                         ::testing::Values(Row_t{"UnderTheReserve", Case::UnderTheReserve},
                                           Row_t{"PastTheReserve", Case::PastTheReserve},
                                           Row_t{"AtTheLimit", Case::AtTheLimit},
                                           Row_t{"SpareGoneWhenArmed", Case::SpareGoneWhenArmed},
                                           Row_t{"NotASocket", Case::NotASocket}),
                         [](const ::testing::TestParamInfo<Row_t>& row) { return std::string(row.param.name); });

} // namespace
