#include "MqAdmission.h"

#include "MqPeerLedger.h"
#include "MqSock.h" // kMqHandshakeLimitMs

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

using Clock = cMqAdmission::Clock;

int MsUntil(Clock::time_point at, Clock::time_point now)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now);
    return static_cast<int>(std::max<long long>(0, left.count()));
}

int Sooner(int a, int b)
{
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

} // namespace

bool cMqAdmission::Open()
{
    if (!mGate.Open())
        return false;
    mGate.Take();
    return true;
}

// As libzmq 4.3.4 names a connection's peer when it asks about its
// handshake (its engine's peer address): the host the socket address names,
// numerically (for an IPC peer, glibc names it "localhost"), and for an IPC
// peer its process's credentials after.
std::string cMqAdmission::LaneOf(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    char host[NI_MAXHOST];
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || size == 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return std::string();
    std::string lane = host;
    ucred credentials{};
    socklen_t credentialsSize = sizeof credentials;
    if (address.ss_family == AF_UNIX &&
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &credentialsSize) == 0)
        lane += ":" + std::to_string(credentials.uid) + ":" + std::to_string(credentials.gid) + ":" +
                std::to_string(credentials.pid);
    return lane;
}

void cMqAdmission::Started(zsock_t* sock, cMqPeerLedger* ledger, int fd, ino_t inode)
{
    // A descriptor's earlier connection whose end was not reported.
    Ended(sock, fd);
    const uint64_t number = ++mStarted;
    Pending p;
    p.sock = sock;
    p.ledger = ledger;
    p.fd = fd;
    p.inode = inode;
    p.lane = LaneOf(fd);
    mNumbers[{sock, fd}] = number;
    mLanes[p.lane].insert(number);
    mUnjudged.emplace(number, std::move(p));
}

void cMqAdmission::Unindex(uint64_t number, const Pending& p)
{
    mNumbers.erase({p.sock, p.fd});
    const auto lane = mLanes.find(p.lane);
    if (lane == mLanes.end())
        return;
    lane->second.erase(number);
    if (lane->second.empty())
        mLanes.erase(lane);
}

void cMqAdmission::Erase(std::map<uint64_t, Pending>::iterator it, std::map<uint64_t, Pending>* from)
{
    Unindex(it->first, it->second);
    from->erase(it);
}

void cMqAdmission::Ended(zsock_t* sock, int fd)
{
    const auto number = mNumbers.find({sock, fd});
    if (number == mNumbers.end())
        return;
    for (auto* pending : {&mUnjudged, &mRefused}) {
        const auto it = pending->find(number->second);
        if (it != pending->end()) {
            Erase(it, pending);
            return;
        }
    }
    mNumbers.erase(number);
}

void cMqAdmission::Forget(zsock_t* sock)
{
    for (auto* pending : {&mUnjudged, &mRefused}) {
        for (auto it = pending->begin(); it != pending->end();) {
            const auto next = std::next(it);
            if (it->second.sock == sock)
                Erase(it, pending);
            it = next;
        }
    }
}

// A refused one is cut beneath libzmq, which may still be finishing its
// handshake: until its end is reported, no question of its lane up to it is
// answered (a cut connection let on would be given to its publisher, whose
// owner would then take its end).
cMqPeerLedger::eVerdict cMqAdmission::Admit(const Pending& p, const std::string& source, Clock::time_point now,
                                            std::vector<Outcome>* outcomes)
{
    const cMqPeerLedger::Admission admission = p.ledger->Accepted(p.fd, p.inode, source, now);
    for (const int evicted : admission.evicted)
        outcomes->push_back(Outcome{p.sock, evicted, true});
    if (admission.verdict != cMqPeerLedger::eVerdict::kWaiting)
        outcomes->push_back(Outcome{p.sock, p.fd, admission.verdict == cMqPeerLedger::eVerdict::kDropped});
    return admission.verdict;
}

void cMqAdmission::Judge(Clock::time_point now, std::vector<Outcome>* outcomes)
{
    int judged = 0;
    mbJudgeMore = false;
    mbOwnerWait = false;
    const bool scanDue = mSources.LaterWait(now) <= 0;
    for (auto it = mUnjudged.begin(); it != mUnjudged.end();) {
        if (judged == kJudgedPerPass) {
            mbJudgeMore = true;
            return;
        }
        Pending& p = it->second;
        if (p.source.empty() &&
            ((p.later && !scanDue) || mSources.Tell(p.fd, now, &p.source) == cMqPeerSource::eTold::kLater)) {
            p.later = true;
            p.source.clear();
            ++it;
            continue;
        }
        ++judged;
        const cMqPeerLedger::eVerdict verdict = Admit(p, p.source, now, outcomes);
        if (verdict == cMqPeerLedger::eVerdict::kWaiting) {
            mbOwnerWait = true;
            ++it;
        } else if (verdict != cMqPeerLedger::eVerdict::kDropped) {
            const auto next = std::next(it);
            Erase(it, &mUnjudged);
            it = next;
        } else {
            p.refusedAt = now;
            mRefused.insert(mUnjudged.extract(it++));
        }
    }
}

// libzmq ends a refused connection's handshake within kMqHandshakeLimitMs
// at the latest, so a refusal older than that holds nothing back.
void cMqAdmission::Release(Clock::time_point now)
{
    for (auto it = mRefused.begin(); it != mRefused.end();) {
        const auto next = std::next(it);
        if (now - it->second.refusedAt >= std::chrono::milliseconds(kMqHandshakeLimitMs))
            Erase(it, &mRefused);
        it = next;
    }
    if (!mGate.Holding())
        return;
    mGate.Release([this](const std::string& lane, uint64_t horizon) {
        const auto waiting = mLanes.find(lane);
        return waiting == mLanes.end() || *waiting->second.begin() > horizon;
    });
    // The answers went out on the gate's socket, which may have taken the
    // wake of questions that came meanwhile: they are taken now.
    mGate.Take();
}

int cMqAdmission::Wait(Clock::time_point now) const
{
    if (mbJudgeMore || mGate.Unsettled())
        return 0;
    int wait = -1;
    if (mGate.Holding()) {
        for (const auto& refused : mRefused)
            wait = Sooner(wait, MsUntil(refused.second.refusedAt + std::chrono::milliseconds(kMqHandshakeLimitMs), now));
    }
    if (!mUnjudged.empty())
        wait = Sooner(wait, mSources.LaterWait(now));
    // The owner's progress is not signalled: looked at again shortly.
    if (mbOwnerWait)
        wait = Sooner(wait, kOwnerLookMs);
    return wait;
}
