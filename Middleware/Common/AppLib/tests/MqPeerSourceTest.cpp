// Who is at the other end of a connection, with real peers: processes of
// their own that connect to a listener of this one, over a local socket
// and over TCP on the loopback.

#include "MqPeerSource.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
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
    // Connects fd, a socket of the listener's kind.
    bool Connect(int fd) { return connect(fd, Address(), mTcp ? sizeof mIn : mUnSize) == 0; }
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

// A process's source: its pid and its start time, the 22nd field of
// proc(5)'s stat.
std::string ProcessSource(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number) {
    }
    return "process " + std::to_string(pid) + "/" + field;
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
// told at the next one, five times as long as the reading took after it,
// kScanGapLeast at least.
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
    const auto fiveReadings = std::chrono::ceil<std::chrono::milliseconds>(5 * sources.LastReading());
    EXPECT_LE(wait, std::max(fiveReadings, std::chrono::milliseconds(cMqPeerSource::kScanGapLeast)).count());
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

// A process of its own that keeps `core` busy until killed; its pid.
pid_t BusyOn(int core)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        (void)sched_setaffinity(0, sizeof one, &one);
        (void)!write(ready[1], "", 1);
        volatile unsigned long spins = 0;
        for (;;)
            spins = spins + 1;
    }
    close(ready[1]);
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    return pid;
}

// The processor time the calling thread has run.
Clock::duration ThreadTime()
{
    timespec ran{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ran);
    return std::chrono::seconds(ran.tv_sec) + std::chrono::nanoseconds(ran.tv_nsec);
}

// The gap after a reading of the descriptor tables follows the processor
// time the reading took, not how long it lasted: here it shares its core
// with a busy process at a higher priority, as the drop watch's thread on a
// loaded host, and lasts many times its processor time. Counted by how long
// it lasted, the gap kept a new local peer waiting seconds.
TEST(MqPeerSourceTest, TheGapAfterAReadingFollowsItsProcessorTimeNotHowLongItLasted)
{
    cListener listener(true);
    ASSERT_TRUE(listener.Ok());
    const pid_t first = listener.Peer();
    const int a = listener.Accept();
    ASSERT_GE(a, 0);
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int core = 0;
    while (!CPU_ISSET(core, &allowed))
        ++core;
    const pid_t busy = BusyOn(core);
    ASSERT_GT(busy, 0);
    // The gap a reading of `ran` processor time may leave.
    const auto gapFor = [](Clock::duration ran) {
        return std::max(std::chrono::ceil<std::chrono::milliseconds>(5 * ran),
                        std::chrono::milliseconds(cMqPeerSource::kScanGapLeast));
    };
    const Clock::time_point start = Clock::now();
    std::unique_ptr<cMqPeerSource> sources;
    Clock::duration lasted{}, ran{};
    // A reading may fit in the thread's slice of the core: read again, by a
    // new reader, until one lasted well past the gap its processor time
    // allows.
    std::thread reader([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        (void)pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        for (int attempt = 0; attempt < 20 && lasted <= 2 * gapFor(ran); ++attempt) {
            sources = std::make_unique<cMqPeerSource>();
            std::string told;
            const Clock::time_point began = Clock::now();
            const Clock::duration ranBefore = ThreadTime();
            (void)sources->Tell(a, start, &told);
            ran = ThreadTime() - ranBefore;
            lasted = Clock::now() - began;
        }
    });
    reader.join();
    Reap(busy);
    ASSERT_GT(lasted, 2 * gapFor(ran)) << "no reading waited for its core";
    const pid_t second = listener.Peer();
    const int b = listener.Accept();
    ASSERT_GE(b, 0);
    std::string told;
    EXPECT_EQ(sources->Tell(b, start, &told), Told::kLater);
    EXPECT_LE(sources->LaterWait(start), gapFor(ran).count())
        << "the reading ran " << std::chrono::duration<double, std::milli>(ran).count() << " ms and lasted "
        << std::chrono::duration<double, std::milli>(lasted).count() << " ms";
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

// A local TCP peer whose owner cannot be found is one source with every
// other such peer, whatever loopback address it came from: its socket gone
// with its process, or sockets a process hands to itself (SCM_RIGHTS) and
// holds only in flight, each from another loopback address.
TEST(MqPeerSourceTest, LocalTcpPeersWithoutAFoundOwnerAreOneSource)
{
    cListener listener(true);
    ASSERT_TRUE(listener.Ok());
    const pid_t gone = listener.Peer(true);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    constexpr int kHidden = 3;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t hider = fork();
    if (hider == 0) {
        (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
        int self[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, self) != 0)
            _exit(1);
        for (int i = 0; i < kHidden; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<uint32_t>(i));
            if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 || !listener.Connect(fd))
                _exit(1);
            // Into its own socket pair, never taken out; its descriptor goes.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            char byte = 'x';
            iovec data{&byte, 1};
            msghdr message{};
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* rights = CMSG_FIRSTHDR(&message);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
            if (sendmsg(self[0], &message, 0) != 1)
                _exit(1);
            close(fd);
        }
        if (write(ready[1], "r", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the hiding process failed";
    close(ready[0]);
    cMqPeerSource sources;
    std::vector<int> accepted;
    Clock::time_point pass = Clock::now();
    for (int i = 0; i < 1 + kHidden; ++i) {
        accepted.push_back(listener.Accept());
        ASSERT_GE(accepted.back(), 0) << i;
        // Each is looked for in a reading of the tables after it came.
        std::string told;
        Told verdict = Told::kLater;
        for (int reading = 0; reading < 3 && verdict == Told::kLater; ++reading) {
            pass += std::chrono::milliseconds(std::max(0, sources.LaterWait(pass)));
            verdict = sources.Tell(accepted.back(), pass, &told);
        }
        ASSERT_EQ(verdict, Told::kTold) << i;
        EXPECT_EQ(told, cMqPeerSource::kUnknownProcess) << i;
        EXPECT_TRUE(cMqPeerSource::IsProcess(told));
    }
    for (const int fd : accepted)
        close(fd);
    Reap(hider);
}

} // namespace
