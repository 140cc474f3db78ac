#pragma once
// Who of the peers that connect to the program's publishers is served: the
// publishers' admission, run by the drop watch's thread (MqWatchLoop.h).
// Private to the messaging core.
//
// Each new connection of a publisher, as its monitor reports the accept, is
// judged by its source (MqPeerSource.h) in the publisher's ledger
// (MqPeerLedger.h), in the order the connections started, and its handshake
// is held by the gate (MqHandshakeGate.h) until then: a refused connection
// is cut beneath libzmq and never files a subscription.
//
// A question of the gate names the peer's address as libzmq does (the IP
// address of a TCP peer, the host and the process's credentials of an IPC
// one): its lane. It waits only for the connections of its lane that started
// before it, until each is judged and, if refused, has ended. A newcomer is
// not held up by a crowd of another process or address, nor by local TCP
// peers whose owners wait for the next reading of the descriptor tables.
//
// A connection its publisher's ledger would serve, but only once the owner
// has seen what the newest served ones sent (MqPeerLedger.h, kWaiting),
// waits among the unjudged and is judged again every kOwnerLookMs.
//
// What a pass does is bounded: kJudgedPerPass judgements.

#include "MqHandshakeGate.h"
#include "MqPeerLedger.h"
#include "MqPeerSource.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

typedef struct _zsock_t zsock_t;

class cMqAdmission
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kJudgedPerPass = 256;
    static constexpr int kOwnerLookMs = 10;

    // What a judgement asks of the watch for a connection of `sock` on fd:
    // ended beneath libzmq (`shut`: refused, or ended to make room), or
    // served.
    struct Outcome
    {
        zsock_t* sock;
        int fd;
        bool shut;
    };

    // Binds the gate, on the thread that then runs the admission; false
    // when another handler serves the program (handshakes then go on
    // unasked).
    bool Open();
    zsock_t* GateSocket() const { return mGate.Socket(); }
    // Takes the gate's questions waiting now.
    void Take() { mGate.Take(); }
    bool Holding() const { return mGate.Holding(); }
    // A question waits for every monitor to be read to its end.
    bool Unsettled() const { return mGate.Unsettled(); }

    // A connection of publisher sock (judged in `ledger`) started on fd,
    // whose socket has `inode`; it ended (whether judged or not).
    void Started(zsock_t* sock, cMqPeerLedger* ledger, int fd, ino_t inode);
    void Ended(zsock_t* sock, int fd);
    // The publisher sock is no longer watched: its connections are not
    // judged.
    void Forget(zsock_t* sock);

    // Every publisher's monitor was read to its end: the questions taken
    // before have their horizon.
    void MonitorsRead() { mGate.SetHorizon(mStarted); }
    // Judges the waiting connections whose source can be told now, in the
    // order they started, up to kJudgedPerPass; appends what the watch is
    // to do with each.
    void Judge(Clock::time_point now, std::vector<Outcome>* outcomes);
    // Lets the handshakes go whose lanes were judged up to their horizon.
    void Release(Clock::time_point now);
    // Milliseconds until the admission has work (0: now; -1: none).
    int Wait(Clock::time_point now) const;

    // The lane libzmq names the peer of the connection on fd by (its
    // handshake's address): the peer's IP address, or "localhost:" and the
    // peer process's uid, gid and pid for an IPC one. Empty when unknown.
    static std::string LaneOf(int fd);

private:
    struct Pending
    {
        zsock_t* sock = nullptr;
        cMqPeerLedger* ledger = nullptr;
        int fd = -1;
        ino_t inode = 0;
        std::string lane;
        bool later = false;            // its source is told at the next reading of the descriptor tables
        std::string source;            // once told
        Clock::time_point refusedAt{}; // refused and cut, its end not yet reported
    };

    // Takes number out of the lanes' and sockets' indexes.
    void Unindex(uint64_t number, const Pending& p);
    void Erase(std::map<uint64_t, Pending>::iterator it, std::map<uint64_t, Pending>* from);
    // Judges one: served, refused (it then waits for its end) or waiting.
    cMqPeerLedger::eVerdict Admit(const Pending& p, const std::string& source, Clock::time_point now,
                                  std::vector<Outcome>* outcomes);

    cMqHandshakeGate mGate;
    cMqPeerSource mSources;
    std::map<uint64_t, Pending> mUnjudged;                  // by number among the connections started
    std::map<uint64_t, Pending> mRefused;                   // refused, until their end is reported
    std::map<std::pair<zsock_t*, int>, uint64_t> mNumbers;  // of both, by socket and descriptor
    std::map<std::string, std::set<uint64_t>> mLanes;       // of both, by lane
    uint64_t mStarted = 0;                                  // publisher connections started so far
    bool mbJudgeMore = false;                               // a pass left judgeable ones
    bool mbOwnerWait = false;                               // some wait for their owner's reading
};
