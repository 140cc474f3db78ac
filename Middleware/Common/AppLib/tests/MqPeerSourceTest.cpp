// Who is at the other end of a connection, with real peers: processes of
// their own that connect to a listener of this one, over a local socket
// and over TCP on the loopback.

#include "MqPeerSource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = cMqPeerSource::Clock;
using Told = cMqPeerSource::eTold;

// A listener of this process, local (an abstract name) or TCP on the
// loopback.
class cListener
{
public:
    explicit cListener(bool tcp) : mTcp(tcp), mFd(socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM, 0))
    {
        if (mTcp) {
            mIn.sin_family = AF_INET;
            mIn.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof mIn;
            mbOk = bind(mFd, Address(), size) == 0 && listen(mFd, 8) == 0 && getsockname(mFd, Address(), &size) == 0;
        } else {
            mUn.sun_family = AF_UNIX;
            const std::string name = "mq-peer-source-test-" + std::to_string(getpid());
            std::memcpy(mUn.sun_path + 1, name.data(), name.size());
            mUnSize = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            mbOk = bind(mFd, Address(), mUnSize) == 0 && listen(mFd, 8) == 0;
        }
    }
    ~cListener() { close(mFd); }
    bool Ok() const { return mbOk; }

    // A process of its own that connects, then waits to be killed (or
    // leaves at once); its pid.
    pid_t Peer(bool leaveAtOnce = false)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = socket(mTcp ? AF_INET : AF_UNIX, SOCK_STREAM, 0);
            const bool connected = connect(fd, Address(), mTcp ? sizeof mIn : mUnSize) == 0;
            if (!leaveAtOnce)
                pause();
            _exit(connected ? 0 : 1);
        }
        return pid;
    }
    // A process of its own that connects once, and again each time a byte
    // comes on *more (ending the connection before), then waits to be
    // killed; its pid.
    pid_t PeerAgainAndAgain(int* more)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[1]);
            char byte = 0;
            int last = -1;
            do {
                // Its last connection ends as it makes the next.
                if (last >= 0)
                    close(last);
                last = socket(mTcp ? AF_INET : AF_UNIX, SOCK_STREAM, 0);
                if (connect(last, Address(), mTcp ? sizeof mIn : mUnSize) != 0)
                    _exit(1);
            } while (read(pipeFds[0], &byte, 1) == 1);
            pause();
            _exit(0);
        }
        close(pipeFds[0]);
        *more = pipeFds[1];
        return pid;
    }
    // The next connection, waiting for it a while; -1 without one.
    int Accept()
    {
        pollfd p{mFd, POLLIN, 0};
        return poll(&p, 1, 5000) == 1 ? accept(mFd, nullptr, nullptr) : -1;
    }

private:
    sockaddr* Address() { return mTcp ? reinterpret_cast<sockaddr*>(&mIn) : reinterpret_cast<sockaddr*>(&mUn); }

    bool mTcp;
    int mFd;
    bool mbOk = false;
    sockaddr_in mIn{};
    sockaddr_un mUn{};
    socklen_t mUnSize = 0;
};

void Reap(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string ProcessSource(pid_t pid)
{
    return "process " + std::to_string(pid);
}

TEST(MqPeerSourceTest, APeerOnThisHostIsItsProcessOverALocalSocketAndOverTcp)
{
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "local socket");
        cListener listener(tcp);
        ASSERT_TRUE(listener.Ok());
        cMqPeerSource sources;
        const pid_t first = listener.Peer();
        const pid_t second = listener.Peer();
        const int a = listener.Accept();
        const int b = listener.Accept();
        ASSERT_GE(b, 0);
        std::string told[2];
        EXPECT_EQ(sources.Tell(a, Clock::now(), &told[0]), Told::kTold);
        // The second TCP peer was in the first reading of the descriptor
        // tables too.
        EXPECT_EQ(sources.Tell(b, Clock::now(), &told[1]), Told::kTold);
        // The two connections came in either order.
        EXPECT_TRUE((told[0] == ProcessSource(first) && told[1] == ProcessSource(second)) ||
                    (told[0] == ProcessSource(second) && told[1] == ProcessSource(first)))
            << told[0] << ", " << told[1] << " for " << first << " and " << second;
        close(a);
        close(b);
        Reap(first);
        Reap(second);
    }
}

// A TCP peer that came after the last reading of the descriptor tables is
// told at the next one, kScanGapLeast to kScanEvery after it.
TEST(MqPeerSourceTest, ALocalTcpPeerNewerThanTheLastReadingIsToldAtTheNext)
{
    cListener listener(true);
    ASSERT_TRUE(listener.Ok());
    cMqPeerSource sources;
    const pid_t first = listener.Peer();
    const int a = listener.Accept();
    std::string told;
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(sources.Tell(a, start, &told), Told::kTold);
    EXPECT_EQ(sources.LaterWait(start), -1) << "none waits";
    const pid_t second = listener.Peer();
    const int b = listener.Accept();
    ASSERT_GE(b, 0);
    EXPECT_EQ(sources.Tell(b, start, &told), Told::kLater);
    const int wait = sources.LaterWait(start);
    EXPECT_GE(wait, cMqPeerSource::kScanGapLeast.count());
    EXPECT_LE(wait, cMqPeerSource::kScanEvery.count());
    const Clock::time_point due = start + std::chrono::milliseconds(wait);
    EXPECT_EQ(sources.LaterWait(due), 0);
    ASSERT_EQ(sources.Tell(b, due, &told), Told::kTold);
    EXPECT_EQ(told, ProcessSource(second));
    EXPECT_EQ(sources.LaterWait(due), -1);
    close(a);
    close(b);
    Reap(first);
    Reap(second);
}

// A process told once is told again at once for each new connection, in
// a later pass of the caller, though the next reading of every table is not
// due: its own table is read again.
TEST(MqPeerSourceTest, ALocalTcpPeersProcessToldOnceIsToldAtOnceForItsNextConnections)
{
    cListener listener(true);
    ASSERT_TRUE(listener.Ok());
    cMqPeerSource sources;
    int more = -1;
    const pid_t peer = listener.PeerAgainAndAgain(&more);
    ASSERT_GT(peer, 0);
    std::vector<int> accepted{listener.Accept()};
    std::string told;
    Clock::time_point pass = Clock::now();
    ASSERT_EQ(sources.Tell(accepted.back(), pass, &told), Told::kTold);
    ASSERT_EQ(told, ProcessSource(peer));
    // Another pass, before the next reading of every table (at least
    // kScanGapLeast after the first) but once the known tables may be read
    // again: a stranger's connection waits for the full reading, the known
    // process's does not.
    ASSERT_EQ(write(more, "+", 1), 1);
    const int again = listener.Accept();
    const pid_t stranger = listener.Peer();
    const int strangers = listener.Accept();
    ASSERT_GE(again, 0);
    ASSERT_GE(strangers, 0);
    accepted.insert(accepted.end(), {again, strangers});
    // The pass's first call reads the known tables (a fifth of its time at
    // most, as every reading: not before RecentWait).
    pass += std::chrono::microseconds(sources.RecentWait(pass)) + std::chrono::microseconds(1);
    EXPECT_EQ(sources.Tell(strangers, pass, &told), Told::kLater);
    EXPECT_EQ(sources.Tell(again, pass, &told), Told::kTold);
    EXPECT_EQ(told, ProcessSource(peer));
    close(more);
    for (const int fd : accepted)
        close(fd);
    Reap(peer);
    Reap(stranger);
}

// A process that connects and leaves over and over, told each time from its
// own table: the sockets known do not grow with its connections.
TEST(MqPeerSourceTest, APeerThatConnectsOverAndOverLeavesTheKnownSocketsBounded)
{
    cListener listener(true);
    ASSERT_TRUE(listener.Ok());
    cMqPeerSource sources;
    int more = -1;
    const pid_t peer = listener.PeerAgainAndAgain(&more);
    ASSERT_GT(peer, 0);
    int fd = listener.Accept();
    std::string told;
    Clock::time_point pass = Clock::now();
    ASSERT_EQ(sources.Tell(fd, pass, &told), Told::kTold);
    close(fd);
    const size_t known = sources.KnownSockets();
    for (int round = 0; round < 40; ++round) {
        ASSERT_EQ(write(more, "+", 1), 1);
        fd = listener.Accept();
        ASSERT_GE(fd, 0);
        pass += std::chrono::microseconds(sources.RecentWait(pass)) + std::chrono::microseconds(1);
        ASSERT_EQ(sources.Tell(fd, pass, &told), Told::kTold) << round;
        EXPECT_EQ(told, ProcessSource(peer));
        close(fd);
    }
    // What the full reading found, give or take the peer's one socket.
    EXPECT_LE(sources.KnownSockets(), known + 1);
    close(more);
    Reap(peer);
}

// A TCP peer whose socket is gone (its process left) is its address.
TEST(MqPeerSourceTest, ATcpPeerWithoutASocketOfThisHostIsItsAddress)
{
    cListener listener(true);
    ASSERT_TRUE(listener.Ok());
    const pid_t peer = listener.Peer(true);
    ASSERT_EQ(waitpid(peer, nullptr, 0), peer);
    const int fd = listener.Accept();
    ASSERT_GE(fd, 0);
    cMqPeerSource sources;
    std::string told;
    ASSERT_EQ(sources.Tell(fd, Clock::now(), &told), Told::kTold);
    EXPECT_EQ(told, "host 127.0.0.1");
    close(fd);
}

} // namespace
