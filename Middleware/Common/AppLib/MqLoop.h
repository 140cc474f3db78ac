#pragma once
// The reactor's loop (MqReactor.h): the program's timers and the readers of
// its SUB sockets on one thread, one poll a wake-up. Private to the
// messaging core.
//
// A wake-up of a back end is mostly its 10 ms timer. CZMQ's loop waited in
// zmq_poll, which polls the descriptors once without waiting and asks each
// socket for its events (ZMQ_EVENTS: libzmq's fork check, a getpid, and a
// poll of the socket's mailbox) before it waits, and asks again after: four
// polls and two getpid calls a wake-up with one socket. This loop waits in
// one poll of the sockets' descriptors and asks a socket for its events
// only when its descriptor or the loop's own record says it may hold input.
//
// A socket's descriptor (ZMQ_FD) is ready while libzmq has commands for the
// socket that no call on it has taken (a message arriving in an empty
// queue is one). A call on the socket (a receive, ZMQ_EVENTS, a connect)
// takes them, after which messages may wait with the descriptor quiet. So
// a socket is asked for its events before the loop waits when it is new,
// after its reader ran (which may have stopped before the socket was
// empty), after its descriptor was ready, and after the owner called it
// (Touched); the answer "nothing" means every later message readies the
// descriptor, and the loop waits on it alone. Every socket is asked once a
// second as well, so that a call nobody told the loop of delays a message
// by that at most.
//
// Timers keep the phase of the millisecond they were added in: a timer of
// period P runs at that millisecond + n P, one that is late in the passes
// that follow until it has caught up; in each pass the due timers run in
// the order added, then the ready readers in the order added. A handler
// that returns -1 ends the loop; so does a stop signal (zsys_interrupted,
// MqSignals.h), whose arrival cuts the wait short. Another signal taken on
// the loop's thread only wakes it (CZMQ's loop ended on any interrupted
// wait). A timer or reader ended during a pass runs no more in it.
//
// Single-threaded: every call on the loop's thread.

#include <cstddef>
#include <cstdint>
#include <poll.h>
#include <vector>

typedef struct _zsock_t zsock_t;

class cMqLoop
{
public:
    using TimerFn = int (*)(int timerId, void* arg);
    using ReaderFn = int (*)(zsock_t* sock, void* arg);

    cMqLoop() = default;
    cMqLoop(const cMqLoop&) = delete;
    cMqLoop& operator=(const cMqLoop&) = delete;

    // A timer of delayMs that runs `times` times (0: for ever); its id
    // (1, 2 ...), or -1 when the loop holds its limit of timers already.
    int AddTimer(uint32_t delayMs, uint32_t times, TimerFn fn, void* arg);
    // The timer runs no more (from now, also later in the pass that runs).
    void EndTimer(int timerId);
    // The most timers the loop holds (0: no limit); timers held already stay.
    void SetMaxTimers(size_t most) { mMaxTimers = most; }
    size_t TimerCount() const;

    // Serves sock with fn from the next pass on, in place of a reader it had.
    void AddReader(zsock_t* sock, ReaderFn fn, void* arg);
    // The socket is read no more (from now): it may be closed at once.
    void EndReader(zsock_t* sock);
    // The owner called sock outside its reader (connected it, changed its
    // subscriptions): it is asked for its events before the loop waits.
    void Touched(zsock_t* sock);

    // fn(arg) after every pass: the milliseconds within which it wants to
    // run again, or -1 for none (it runs with the next pass, whenever that
    // comes). A pace it asks for ends the loop's wait by then; one it does
    // not ask for costs no wake-up.
    using AfterPassFn = int (*)(void* arg);
    void SetAfterPass(AfterPassFn fn, void* arg);

    // Runs passes until a handler returns -1 (the result then), a stop
    // signal arrives or the wait fails (0).
    int Run();

    // Passes run, and times a socket was asked for its events, so far.
    uint64_t Passes() const { return mPasses; }
    uint64_t Asks() const { return mAsks; }

private:
    struct Timer
    {
        int id;
        int64_t when; // the millisecond it runs next
        uint32_t delay;
        uint32_t times; // runs left, 0: for ever
        TimerFn fn;
        void* arg;
        bool ended;
    };
    struct Reader
    {
        zsock_t* sock;
        ReaderFn fn;
        void* arg;
        bool unsettled; // may hold input its descriptor does not show
        bool ready;     // holds input: its reader runs in this pass
        bool ended;
    };

    // Waits until a timer is due or a socket holds input; false when the
    // loop must end (a stop signal, a failed wait).
    bool Wait();
    // Asks the socket for its events: ready when it holds input, settled
    // when it holds none. True when ready.
    bool Ask(Reader* reader);
    int64_t WaitNs() const;
    int RunTimers();
    int RunReaders();
    // Forgets the timers and readers that ended.
    void Sweep();

    std::vector<Timer> mTimers;   // in the order added
    std::vector<Reader> mReaders; // likewise
    std::vector<pollfd> mFds;     // one wait's descriptors, kept from pass to pass
    std::vector<size_t> mPolled;  // the reader of each
    size_t mMaxTimers = 0;
    int mLastTimerId = 0;
    AfterPassFn mAfterPass = nullptr;
    void* mAfterPassArg = nullptr;
    int64_t mAfterPassDue = INT64_MAX; // the millisecond it asked to run by
    int64_t mNextAskAll = 0;      // the millisecond every socket is asked next
    uint64_t mPasses = 0;
    uint64_t mAsks = 0;
};
