#pragma once
// Who is at the other end of a publisher's connection. A publisher gives
// each source a share of what it serves (MqPeerLedger.h), so that one peer
// that crowds it, however many connections it makes, cannot shut the unit's
// own subscribers out. Private to the messaging core.
//
// - An IPC peer is its process: the kernel keeps the credentials of the
//   process that connected.
// - A TCP peer on this host is its process too: the kernel's socket table
//   names the peer's own socket (its inode), and the processes' descriptor
//   tables name that socket's owner. Reading those tables costs one
//   readlink per descriptor of the host, so the next reading starts five
//   times the processor time the last one took after that one started (a
//   fifth of a core at most), and kScanGapLeast at least; a connection accepted since the
//   last reading whose owner is not known yet is told at the next one
//   (kLater). The gap follows the reading's processor time, not how long
//   it lasted: on a loaded host the caller's thread waits for a core, and
//   counting that wait kept a new process waiting seconds. A host of a few
//   thousand processes takes tens of milliseconds a reading, so a new
//   process waits up to six times that. Before that, the tables of the few
//   processes last found as owners (kRecentOwners) are read again, once a
//   pass of the caller (a call with another `now`) and, likewise, after
//   five times the processor time that reading took: a process that
//   connects over and over, a crowd or a program of the unit connecting
//   again, is told within a few milliseconds instead of holding its
//   connections open until the next full reading.
// - A TCP peer on another host is its address: the other board's programs
//   share one source, and are told apart from a local crowd.
// A process is named with its start (its pid and its start time since
// boot), so that a process given the number of one gone is another source.
// A local peer whose owner cannot be found (it has gone, its socket is in
// flight between processes, or its descriptors cannot be read) is one
// source with every other such peer, whatever its address: a process on
// this host cannot make itself many sources by hiding its sockets or
// binding them to many loopback addresses.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

class cMqPeerSource
{
public:
    using Clock = std::chrono::steady_clock;

    // The least time between two readings of the descriptor tables.
    static constexpr auto kScanGapLeast = std::chrono::milliseconds(10);
    // How many of the owners last found are read again first.
    static constexpr size_t kRecentOwners = 4;
    // A process's start is read once in this long (a crowd connects thousands
    // of times a second): a pid taken by a new process within a second of
    // its last owner's end would need the whole range of pids to go round.
    static constexpr auto kStartKeptFor = std::chrono::seconds(1);
    static constexpr size_t kStartsKept = 1024;

    enum class eTold {
        kTold,  // *source is set
        kLater, // a local TCP peer whose owner is read at the next scan
    };

    // The source of the connection on fd: "process <pid>/<start>", "host
    // <address>", or kUnknownProcess for a local peer whose owner cannot be
    // found.
    eTold Tell(int fd, Clock::time_point now, std::string* source);
    // Milliseconds until a connection told kLater can be told (0 when it
    // can now); -1 when none was.
    int LaterWait(Clock::time_point now) const;
    // Microseconds until the recent owners' tables may be read again (0
    // when they may now).
    long RecentWait(Clock::time_point now) const;
    // The sockets whose owners are known now (their number stays bounded
    // by the host's sockets however many come and go).
    size_t KnownSockets() const { return mOwners.size(); }
    // Whether a source told is a process (else a host).
    static bool IsProcess(const std::string& source);
    // The source of every local peer whose owner cannot be found.
    static const char* const kUnknownProcess;
    // The processor time the last full reading of the descriptor tables
    // took.
    Clock::duration LastReading() const { return mLastReading; }

private:
    eTold TellLocalTcp(ino_t peerSocket, Clock::time_point now, std::string* source);
    // Reads every process's descriptor table: socket inode -> its owner.
    void Scan(Clock::time_point now);
    // Reads the recent owners' tables again, when due; whether it did.
    bool ScanRecent(Clock::time_point now);
    void NoteRecent(pid_t owner);
    // "process <pid>/<start>", the start read at most once per kStartKeptFor.
    std::string ProcessNamed(pid_t pid, Clock::time_point now);

    std::unordered_map<ino_t, pid_t> mOwners;
    std::vector<pid_t> mRecent; // the owners last found, the latest first
    Clock::time_point mRecentScanned{};
    Clock::time_point mNextRecentScan{};
    Clock::time_point mNextScan{}; // the next reading may come then
    Clock::duration mLastReading{};
    struct Start
    {
        std::string source;
        Clock::time_point read;
    };
    std::unordered_map<pid_t, Start> mStarts;
    bool mbScanned = false;
    bool mbLater = false; // a connection waits for the next scan
};
