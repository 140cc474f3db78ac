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

// A process on this host that connects over TCP, again each time a byte
// goes to mMore, already told once from the full reading in mPass.
class MqPeerSourceToldPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mListener.Ok());
        mPeer = mListener.PeerAgainAndAgain(&mMore);
        ASSERT_GT(mPeer, 0);
        mFirst = mListener.Accept();
        mPass = Clock::now();
        ASSERT_EQ(mSources.Tell(mFirst, mPass, &mTold), Told::kTold);
        ASSERT_EQ(mTold, ProcessSource(mPeer));
    }
    void TearDown() override
    {
        if (mFirst >= 0)
            close(mFirst);
        if (mMore >= 0)
            close(mMore);
        if (mPeer > 0)
            Reap(mPeer);
    }
    // The peer's next connection, accepted.
    int Again()
    {
        EXPECT_EQ(write(mMore, "+", 1), 1);
        return mListener.Accept();
    }
    // A pass once the known tables may be read again (a fifth of the
    // readings' time at most: not before RecentWait).
    void NextPass() { mPass += std::chrono::microseconds(mSources.RecentWait(mPass)) + std::chrono::microseconds(1); }

    cListener mListener{true};
    cMqPeerSource mSources;
    int mMore = -1;
    pid_t mPeer = -1;
    int mFirst = -1;
    Clock::time_point mPass;
    std::string mTold;
};

// A process told once is told again at once for each new connection, in
// a later pass of the caller, though the next reading of every table is not
// due: its own table is read again.
TEST_F(MqPeerSourceToldPeerTest, ItsNextConnectionsAreToldAtOnce)
{
    // Another pass, before the next reading of every table (at least
    // kScanGapLeast after the first) but once the known tables may be read
    // again: a stranger's connection waits for the full reading, the known
    // process's does not.
    const int again = Again();
    const pid_t stranger = mListener.Peer();
    const int strangers = mListener.Accept();
    ASSERT_GE(again, 0);
    ASSERT_GE(strangers, 0);
    NextPass();
    EXPECT_EQ(mSources.Tell(strangers, mPass, &mTold), Told::kLater);
    EXPECT_EQ(mSources.Tell(again, mPass, &mTold), Told::kTold);
    EXPECT_EQ(mTold, ProcessSource(mPeer));
    close(again);
    close(strangers);
    Reap(stranger);
}

// A process that connects and leaves over and over, told each time from its
// own table: the sockets known do not grow with its connections.
TEST_F(MqPeerSourceToldPeerTest, ConnectingOverAndOverLeavesTheKnownSocketsBounded)
{
    close(mFirst);
    mFirst = -1;
    const size_t known = mSources.KnownSockets();
    for (int round = 0; round < 40; ++round) {
        const int fd = Again();
        ASSERT_GE(fd, 0);
        NextPass();
        ASSERT_EQ(mSources.Tell(fd, mPass, &mTold), Told::kTold) << round;
        EXPECT_EQ(mTold, ProcessSource(mPeer));
        close(fd);
    }
    // What the full reading found, give or take the peer's one socket.
    EXPECT_LE(mSources.KnownSockets(), known + 1);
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
