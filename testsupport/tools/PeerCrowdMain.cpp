// peer-crowd: a local process that crowds a publisher of the unit with
// connections, as a peer could: it holds up to --count of them at once,
// and tries again --retry-ms after a try failed or a connection ended (as
// libzmq connects again; --retry-ms 0: at once), and with --churn ends its
// oldest once it holds them all and makes another, without pause; until
// --seconds passed or it is stopped (SIGTERM, SIGINT). Each connection is, by --kind:
//   silent      a connection that never speaks (no handshake)
//   idle        a ZeroMQ subscriber that completes its handshake and
//               subscribes nothing
//   subscribed  a ZeroMQ subscriber of --topics distinct topics of
//               --topic-bytes characters each (within a connection's
//               budget by default), or of everything with --topics 0
//   pairs       a ZeroMQ subscriber that subscribes to one topic of
//               --topic-bytes characters and cancels it, over and over
//               without pause: it never holds more than one subscription
//   cancels     a ZeroMQ subscriber that cancels one topic of
//               --topic-bytes characters it never subscribed, over and
//               over without pause: it never holds a subscription
// It reads nothing the publisher sends. With --processes P, P processes do
// all this at once, each a source of its own holding --count connections;
// with --churning N as well, only the first N of them churn, the others
// hold theirs. With --spawn-rate N instead, it starts N processes a second,
// each making one connection, holding it --hold-ms and ending (a crowd of
// young processes). With --nice N, it runs at that scheduling priority (19: on
// the cores the program under test leaves, so that a test sees what the
// program's own handling of the crowd costs it, not the crowd's share of
// the cores).
// Every second, and at its end, it prints one line, the sums over its
// processes: "peer-crowd: made N, ended E, refused R, held H, handshake
// mean M ms, longest L ms" (made: connections that got through their
// handshake, or that connected for a silent one; ended: those the publisher
// ended later; refused: those it ended in their handshake; the handshakes'
// times are those of the connections made, from the connect to the end of
// the handshake).

#include "testsupport/RawZmtpSubscriber.h"
#include "testsupport/ZmtpWire.h"

#include <csignal>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnStop(int)
{
    gStop = 1;
}

struct Args
{
    std::string connect;
    std::string kind = "subscribed";
    int count = 100;
    int seconds = 10;
    int topics = 8;
    int topicBytes = 100;
    int retryMs = 100;
    int processes = 1;
    int churning = -1; // processes that churn with --churn (-1: all)
    int nice = 0;
    int spawnRate = 0; // processes started a second, one connection each
    int holdMs = 300;  // how long each of those lives
    bool churn = false;
};

// One process's figures, in memory shared with the first process, which
// prints their sums.
struct Tally
{
    std::atomic<long> made{0};
    std::atomic<long> ended{0};
    std::atomic<long> refused{0};
    std::atomic<long> held{0};
    std::atomic<long> madeUs{0};    // the made ones' handshakes together
    std::atomic<long> longestUs{0};
};

bool Parse(int argc, char** argv, Args* a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string o = argv[i];
        if (o == "--churn") {
            a->churn = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (o == "--connect")
            a->connect = v;
        else if (o == "--kind")
            a->kind = v;
        else if (o == "--count")
            a->count = std::atoi(v.c_str());
        else if (o == "--seconds")
            a->seconds = std::atoi(v.c_str());
        else if (o == "--topics")
            a->topics = std::atoi(v.c_str());
        else if (o == "--topic-bytes")
            a->topicBytes = std::atoi(v.c_str());
        else if (o == "--retry-ms")
            a->retryMs = std::atoi(v.c_str());
        else if (o == "--processes")
            a->processes = std::atoi(v.c_str());
        else if (o == "--churning")
            a->churning = std::atoi(v.c_str());
        else if (o == "--nice")
            a->nice = std::atoi(v.c_str());
        else if (o == "--spawn-rate")
            a->spawnRate = std::atoi(v.c_str());
        else if (o == "--hold-ms")
            a->holdMs = std::atoi(v.c_str());
        else
            return false;
    }
    return !a->connect.empty() &&
           (a->kind == "silent" || a->kind == "idle" || a->kind == "subscribed" || a->kind == "pairs" ||
            a->kind == "cancels") &&
           a->count > 0 && a->processes > 0 && a->spawnRate >= 0 && a->holdMs >= 0;
}

// One connection of the crowd.
class cMember
{
public:
    virtual ~cMember() = default;
    virtual bool Open(const Args& a, int serial) = 0;
    // Whether the publisher has ended it.
    virtual bool Ended() const = 0;
    // Sends what its kind sends without pause; whether it sent anything.
    virtual bool Send() { return false; }
};

// A connection that never speaks.
class cSilent : public cMember
{
public:
    ~cSilent() override
    {
        if (mFd >= 0)
            close(mFd);
    }
    bool Open(const Args& a, int) override
    {
        sockaddr_storage address{};
        socklen_t length = 0;
        mFd = cZmtpWire::Socket(a.connect, &address, &length);
        return mFd >= 0 && connect(mFd, reinterpret_cast<sockaddr*>(&address), length) == 0;
    }
    bool Ended() const override { return cZmtpWire::Ended(mFd); }

private:
    int mFd = -1;
};

// A ZeroMQ subscriber, idle or subscribed.
class cSubscriber : public cMember
{
public:
    bool Open(const Args& a, int serial) override
    {
        // A young process waits for its handshake as long as a publisher
        // may hold it (longer than libzmq lets it).
        if (!mSub.Connect(a.connect, Millis(a.spawnRate > 0 ? 10000 : 1000)))
            return false;
        mCancels = a.kind == "cancels";
        if (a.kind == "pairs" || mCancels)
            mTopic = std::string(static_cast<size_t>(std::max(1, a.topicBytes)), 'p');
        if (a.kind == "idle" || !mTopic.empty())
            return true;
        std::vector<std::string> topics;
        for (int t = 0; t < a.topics; ++t) {
            std::string topic(static_cast<size_t>(a.topicBytes), 't');
            const std::string number = std::to_string(serial) + "-" + std::to_string(t) + "-";
            topic.replace(0, std::min(number.size(), topic.size()), number.substr(0, topic.size()));
            topics.push_back(std::move(topic));
        }
        if (topics.empty())
            topics.push_back("");
        return mSub.Subscribe(topics);
    }
    bool Ended() const override { return mSub.Ended(); }
    bool Send() override
    {
        if (mTopic.empty())
            return false;
        return mCancels ? mSub.Cancel(mTopic, 2 * kPairsPerWrite) : mSub.SubscribeAndCancel(mTopic, kPairsPerWrite);
    }

private:
    // What one write sends: the publisher takes a few thousand pairs a
    // second from one connection (as many cancellations alone as messages).
    static constexpr int kPairsPerWrite = 16;
    cRawZmtpSubscriber mSub;
    std::string mTopic; // the topic it subscribes and cancels, or cancels alone
    bool mCancels = false;
};

std::unique_ptr<cMember> NewMember(const Args& a)
{
    if (a.kind == "silent")
        return std::make_unique<cSilent>();
    return std::make_unique<cSubscriber>();
}

// Holds a's connections until `end` or a stop, counting into *t.
void Crowd(const Args& a, Clock::time_point end, Tally* t)
{
    std::deque<std::unique_ptr<cMember>> held;
    int serial = 0;
    // When each place not held may be tried again.
    std::multiset<Clock::time_point> free;
    for (int i = 0; i < a.count; ++i)
        free.insert(Clock::now());
    const auto retry = std::chrono::milliseconds(a.retryMs);
    while (gStop == 0 && Clock::now() < end) {
        const Clock::time_point now = Clock::now();
        for (auto it = held.begin(); it != held.end();) {
            const bool gone = (*it)->Ended();
            t->ended += gone ? 1 : 0;
            if (gone)
                free.insert(now + retry);
            it = gone ? held.erase(it) : std::next(it);
        }
        if (a.churn && free.empty()) {
            held.pop_front();
            free.insert(now);
        }
        t->held = static_cast<long>(held.size());
        bool sent = false;
        for (auto& member : held)
            sent = member->Send() || sent;
        if (free.empty() || *free.begin() > now) {
            // A crowd of many processes that each woke every millisecond
            // would take the cores the program needs: a holding one looks
            // at its connections every 10 ms.
            if (!sent)
                usleep(free.empty() ? 10000 : 1000);
            continue;
        }
        free.erase(free.begin());
        std::unique_ptr<cMember> member = NewMember(a);
        if (member->Open(a, serial++)) {
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - now).count());
            t->madeUs += us;
            t->longestUs = std::max<long>(t->longestUs, us);
            ++t->made;
            held.push_back(std::move(member));
        } else {
            ++t->refused;
            free.insert(now + retry);
        }
    }
    t->held = 0;
}

// Starts a.spawnRate processes a second until `end` or a stop, each making
// one connection of a's kind, holding it a.holdMs and ending, counting into
// *t. Those still there end with this process.
void Spawn(const Args& a, Clock::time_point end, Tally* t)
{
    const auto every = std::chrono::microseconds(1000000 / a.spawnRate);
    int serial = 0;
    for (Clock::time_point next = Clock::now(); gStop == 0 && Clock::now() < end; next += every) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_until(next);
        const pid_t child = fork();
        if (child != 0) {
            ++serial;
            continue;
        }
        (void)std::signal(SIGTERM, SIG_DFL);
        (void)prctl(PR_SET_PDEATHSIG, SIGTERM);
        const Clock::time_point start = Clock::now();
        std::unique_ptr<cMember> member = NewMember(a);
        if (member->Open(a, serial)) {
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
            t->madeUs += us;
            long longest = t->longestUs;
            while (us > longest && !t->longestUs.compare_exchange_weak(longest, us)) {
            }
            ++t->made;
            ++t->held;
            std::this_thread::sleep_for(std::chrono::milliseconds(a.holdMs));
            --t->held;
        } else {
            ++t->refused;
        }
        _exit(0);
    }
}

void Report(const Tally* tallies, int count)
{
    long made = 0, ended = 0, refused = 0, held = 0, madeUs = 0, longestUs = 0;
    for (int i = 0; i < count; ++i) {
        made += tallies[i].made;
        ended += tallies[i].ended;
        refused += tallies[i].refused;
        held += tallies[i].held;
        madeUs += tallies[i].madeUs;
        longestUs = std::max<long>(longestUs, tallies[i].longestUs);
    }
    std::printf("peer-crowd: made %ld, ended %ld, refused %ld, held %ld, handshake mean %.1f ms, longest %.1f ms\n",
                made, ended, refused, held, made > 0 ? madeUs / 1000.0 / made : 0.0, longestUs / 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Args a;
    if (!Parse(argc, argv, &a)) {
        std::fprintf(stderr, "usage: peer-crowd --connect ENDPOINT [--kind silent|idle|subscribed|pairs|cancels]\n"
                             "         [--count N] [--seconds S] [--topics N] [--topic-bytes B] [--retry-ms MS] [--churn]\n"
                             "         [--processes P [--churning N] | --spawn-rate N [--hold-ms MS]] [--nice N]\n");
        return 2;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    std::signal(SIGPIPE, SIG_IGN);
    if (a.nice != 0 && setpriority(PRIO_PROCESS, 0, a.nice) != 0)
        std::perror("peer-crowd: setpriority");
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &files);
    }
    const size_t size = sizeof(Tally) * static_cast<size_t>(a.processes);
    void* shared = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("peer-crowd: mmap");
        return 1;
    }
    Tally* tallies = new (shared) Tally[a.processes];
    const Clock::time_point end = Clock::now() + std::chrono::seconds(a.seconds);
    std::vector<pid_t> children;
    for (int i = 1; i < a.processes; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // The crowd ends with its first process, however that ends.
            (void)prctl(PR_SET_PDEATHSIG, SIGTERM);
            Args own = a;
            own.churn = a.churn && (a.churning < 0 || i < a.churning);
            Crowd(own, end, &tallies[i]);
            _exit(0);
        }
        if (child > 0)
            children.push_back(child);
    }
    std::atomic<bool> done{false};
    std::thread reporter([&] {
        for (Clock::time_point next = Clock::now() + std::chrono::seconds(1); !done; next += std::chrono::seconds(1)) {
            while (!done && Clock::now() < next)
                usleep(10000);
            if (!done)
                Report(tallies, a.processes);
        }
    });
    Args own = a;
    own.churn = a.churn && a.churning != 0;
    if (a.spawnRate > 0)
        Spawn(a, end, &tallies[0]);
    else
        Crowd(own, end, &tallies[0]);
    for (const pid_t child : children) {
        (void)kill(child, SIGTERM);
        (void)waitpid(child, nullptr, 0);
    }
    done = true;
    reporter.join();
    Report(tallies, a.processes);
    return 0;
}
