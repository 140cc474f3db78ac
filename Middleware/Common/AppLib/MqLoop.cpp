/*
 * Runs timers and socket readers on the thread that calls Run. Each pass waits for input or a due
 * time, runs the due timers, then the ready readers, then the after-pass hook, and last removes
 * what has ended. Ending a timer or reader only marks it, so handlers may do so while the lists
 * are being walked. A libzmq descriptor signals changes, not waiting input, so a socket that may
 * still hold messages is marked unsettled and asked directly before the next poll.
 */
#include "MqLoop.h"

#include <czmq.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <poll.h>

namespace {

// With no timer, the loop waits at most this long between passes.
// How often every socket is asked for its events whatever its descriptor
// says: a call on a socket that nobody told the loop of (Touched) takes
// libzmq's notice, and its messages would otherwise wait for the next one.
constexpr int64_t kAskAllEveryMs = 1000;

int64_t LoopNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t LoopNowMs()
{
    return LoopNowNs() / 1000000;
}

bool LoopStopped()
{
    return zsys_interrupted != 0;
}

} // namespace

int cMqLoop::AddTimer(uint32_t delayMs, uint32_t times, TimerFn fn, void* arg)
{
    // A limit of 0 means none. Ended timers do not count, so a handler may end one and add another
    // in the same pass.
    if (fn == nullptr || (mMaxTimers != 0 && TimerCount() >= mMaxTimers))
        return -1;
    const int id = ++mLastTimerId;
    mTimers.push_back(Timer{id, LoopNowMs() + delayMs, delayMs, times, fn, arg, false});
    return id;
}

void cMqLoop::EndTimer(int timerId)
{
    for (Timer& timer : mTimers) {
        if (timer.id == timerId)
            timer.ended = true;
    }
}

size_t cMqLoop::TimerCount() const
{
    return static_cast<size_t>(
        std::count_if(mTimers.begin(), mTimers.end(), [](const Timer& timer) { return !timer.ended; }));
}

void cMqLoop::AddReader(zsock_t* sock, ReaderFn fn, void* arg)
{
    if (sock == nullptr || fn == nullptr)
        return;
    EndReader(sock);
    mReaders.push_back(Reader{sock, fn, arg, true, false, false});
}

void cMqLoop::EndReader(zsock_t* sock)
{
    for (Reader& reader : mReaders) {
        if (reader.sock == sock)
            reader.ended = true;
    }
}

void cMqLoop::Touched(zsock_t* sock)
{
    for (Reader& reader : mReaders) {
        if (reader.sock == sock)
            reader.unsettled = true;
    }
}

bool cMqLoop::Ask(Reader* reader)
{
    ++mAsks;
    reader->ready = (zsock_events(reader->sock) & ZMQ_POLLIN) != 0;
    // A socket with input stays unsettled, because its descriptor may not signal again for
    // messages already there.
    reader->unsettled = reader->ready;
    return reader->ready;
}

void cMqLoop::SetAfterPass(AfterPassFn fn, void* arg)
{
    mAfterPass = fn;
    mAfterPassArg = arg;
    mAfterPassDue = INT64_MAX;
}

int64_t cMqLoop::WaitNs() const
{
    int64_t next = std::max(std::min(mNextAskAll, mAfterPassDue), LoopNowMs());
    for (const Timer& timer : mTimers) {
        if (!timer.ended)
            next = std::min(next, timer.when);
    }
    // Counted in nanoseconds to end on the due millisecond: at 5.4 ms, a timer due at 8 waits 2.6
    // ms, not 3.
    return std::max<int64_t>(0, next * 1000000 - LoopNowNs());
}

bool cMqLoop::Wait()
{
    bool ready = false;
    mFds.clear();
    mPolled.clear();
    const int64_t now = LoopNowMs();
    if (now >= mNextAskAll) {
        mNextAskAll = now + kAskAllEveryMs;
        for (Reader& reader : mReaders)
            reader.unsettled = true;
    }
    for (size_t i = 0; i < mReaders.size(); ++i) {
        Reader& reader = mReaders[i];
        reader.ready = false;
        if (reader.ended)
            continue;
        if (reader.unsettled && Ask(&reader)) {
            ready = true;
            continue;
        }
        mFds.push_back(pollfd{zsock_fd(reader.sock), POLLIN, 0});
        // Ended and ready readers have no entry in mFds, so its positions differ from those in
        // mReaders.
        mPolled.push_back(i);
    }
    // A ready socket does not keep the others' descriptors from being seen.
    const int64_t ns = ready ? 0 : WaitNs();
    const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (ppoll(mFds.data(), mFds.size(), &wait, nullptr) < 0) {
        // A signal other than a stop's only shortens the wait.
        return errno == EINTR && !LoopStopped();
    }
    for (size_t k = 0; k < mFds.size(); ++k) {
        // The signal may be for something other than a message, so the socket itself decides
        // whether it is ready.
        if (mFds[k].revents != 0)
            (void)Ask(&mReaders[mPolled[k]]);
    }
    return !LoopStopped();
}

int cMqLoop::RunTimers()
{
    const int64_t now = LoopNowMs();
    // By index: a handler may add timers, which then run in this pass when due.
    for (size_t i = 0; i < mTimers.size(); ++i) {
        if (mTimers[i].ended || now < mTimers[i].when)
            continue;
        // A copy, because the handler may add a timer and so move the list's storage.
        const Timer timer = mTimers[i];
        if (timer.fn(timer.id, timer.arg) == -1)
            return -1;
        // Looked up again after the call for the same reason. The next run counts from the last
        // due time, not from now: a 100 ms timer due at 1000 that runs at 1250 is next due at
        // 1100, and catches up one run a pass.
        Timer& held = mTimers[i];
        // With times 0 it repeats without end; with 3 it ends after the third run.
        if (held.times != 0 && --held.times == 0)
            held.ended = true;
        else
            held.when += held.delay;
    }
    return 0;
}

int cMqLoop::RunReaders()
{
    for (size_t i = 0; i < mReaders.size(); ++i) {
        // Also skips a reader that a timer or another reader ended earlier in this pass, as its
        // socket may be gone.
        if (mReaders[i].ended || !mReaders[i].ready)
            continue;
        mReaders[i].ready = false;
        // Whatever it read, the socket may still hold input.
        mReaders[i].unsettled = true;
        const Reader reader = mReaders[i];
        if (reader.fn(reader.sock, reader.arg) == -1)
            return -1;
    }
    return 0;
}

void cMqLoop::Sweep()
{
    // Erasing shifts positions, so this must not run while RunTimers or RunReaders walks the
    // lists.
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](const Timer& t) { return t.ended; }),
                  mTimers.end());
    mReaders.erase(std::remove_if(mReaders.begin(), mReaders.end(), [](const Reader& r) { return r.ended; }),
                   mReaders.end());
}

int cMqLoop::Run()
{
    // Stays 0 when a stop or a failed wait ends the loop; -1 means a handler asked for the end.
    int rc = 0;
    while (rc != -1 && !LoopStopped()) {
        if (!Wait())
            break;
        ++mPasses;
        rc = RunTimers();
        if (rc != -1)
            rc = RunReaders();
        if (rc != -1 && mAfterPass != nullptr) {
            // The hook runs after each pass that no handler ended; its answer only bounds the next
            // wait, and a negative one sets no bound.
            const int ms = mAfterPass(mAfterPassArg);
            mAfterPassDue = ms < 0 ? INT64_MAX : LoopNowMs() + ms;
        }
        Sweep();
    }
    Sweep();
    return rc;
}
