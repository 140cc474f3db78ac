#pragma once
// Event loop of every back-end program: one loop serving the program's
// subscriptions (string messages: a topic frame and one JSON text frame;
// binary messages: a topic frame followed by binary frames) and its periodic
// timers, one poll a wake-up (MqLoop.h). Each kind has one SUB socket for all
// its endpoints, made again whole when libzmq gives one of its connections
// up (MqSubSocket.h).
//
// Each program derives its own reactor class, a process-wide cSingleton
// (constructing the base starts CZMQ before the instance is registered, so
// the instance is deleted before CZMQ shuts down; the destructor closes the
// sockets and destroys the loop). Single-threaded: every operation, reader
// and timer runs on the program's main thread.

#include "Logger.h"
#include "MqFrames.h"
#include "MqSock.h"
#include "MqSubSocket.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

typedef struct _zsock_t zsock_t;
typedef struct _zloop_t zloop_t;
class cMqLoop;

// Rows of 128 characters, each a zero-terminated topic of at most 127
// characters. A subscribed row receives every topic that begins with it.
constexpr unsigned kMqTopicRowSize = 128;
typedef const char (*mqTopics_t)[kMqTopicRowSize];

// Reader for string messages: the topic and the data text (null when the
// message had only a topic frame). Both texts are valid during the call only.
// Return -1 to end the loop; any other value keeps it running.
typedef int (*pReactorReaderCallback)(const char* topic, const char* data);
// Reader for binary messages: the topic and the frames after the topic, in
// order (see MqFrames); both are valid during the call only. Return -1 to
// end the loop.
typedef int (*pReactorReaderCallbackForBinaryData)(const char* topic, const MqFrames& rest);
// Timer callback, in the form of CZMQ's timer handlers, which the loop once
// was: loop is always null. Return -1 to end the loop.
typedef int (*pReactorTimerCallback)(zloop_t* loop, int timerId, void* arg);

// Which subscriber sockets the loop serves (bit 1: string, bit 2: binary).
enum MqDataType_e : uint32_t {
    MQ_DATA_TYPE_STRING = 1,
    MQ_DATA_TYPE_BINARY = 2,
    MQ_DATA_TYPE_STRING_AND_BINARY = 3,
    MQ_DATA_TYPE_STATES = 4, // selects neither socket: refused
};

class MqReactor
{
public:
    bool IsValidReactor() const { return mbIsValidReactor; }
    // Whether the string (binary false) or binary messages have a socket
    // open: an endpoint connected and the reactor not closed.
    bool HasSocket(bool binary) const { return mbIsValidReactor && Subs(binary).Connected(); }
    // Rows subscribed so far, timers registered so far, the timer limit.
    uint32_t GetTopicCount() const { return mlTopics; }
    uint32_t GetTimerCount() const { return mlTimers; }
    uint32_t GetMaxTimers() const { return mlMaxTimers; }

    void SetSlot(int slot) { miSlot = slot; }
    int GetSlot() const { return miSlot; }
    void SetProbeId(int probeId) { miProbeId = probeId; }
    int GetProbeId() const { return miProbeId; }
    // Timer limit applied when the loop starts (default 10). Timers added
    // before the start are never refused; one added while the loop runs is
    // refused once the loop holds exactly this many.
    void SetMaxTimers(uint32_t maxTimers) { mlMaxTimers = maxTimers; }

    // Must be set before StartLoop.
    void SetReactorReader(pReactorReaderCallback callback) { mpReactorReaderCallback = callback; }
    void SetReactorReaderForBinaryData(pReactorReaderCallbackForBinaryData callback)
    {
        mpReactorReaderCallbackForBinaryData = callback;
    }

    // Connects the string messages (binary false) or the binary messages
    // (true) to ipc://<message folder>/<name> and subscribes every row, on
    // every endpoint of that kind. False when the reactor is invalid, an
    // argument is missing or the connect fails (no row is then subscribed;
    // earlier connections and subscriptions stay).
    // Rows without a terminator within 128 characters are skipped and logged.
    bool AddMqSubsOverIpc(const char* name, mqTopics_t topics, int rows, bool binary);
    // The same for tcp://<address>:<port>.
    bool AddMqSubsOverTcp(const char* address, uint32_t port, mqTopics_t topics, int rows,
                          bool binary);
    // The same with the topics as a list of texts (each a row as above; a
    // braced list of texts will do).
    bool AddMqSubsOverIpc(const char* name, const std::vector<const char*>& topics, bool binary);
    bool AddMqSubsOverTcp(const char* address, uint32_t port, const std::vector<const char*>& topics,
                          bool binary);
    // One more subscription of a kind, on every endpoint of it; length is
    // the caller's count of the topic's characters and must be 1 to 127.
    bool SubscribeTopic(const char* topic, int length, bool binary);
    bool UnsubscribeTopics(mqTopics_t topics, int rows, bool binary);

    // Registers a timer (repeat 0 = for ever), which keeps the phase of the
    // millisecond it was added in (MqLoop.h). Returns its id, or -1 when the
    // reactor is invalid or the loop refuses it.
    int AddTimer(pReactorTimerCallback callback, void* arg, uint32_t delayMs, uint32_t repeat);
    // Ends a timer. Returns 0 when a timer end was requested, -1 when the
    // reactor is invalid or the id is -1.
    int EndTimer(int timerId);

    // Registers the readers of the selected sockets; false for an invalid
    // reactor or a type that selects neither socket.
    bool SetMqSubsReader(MqDataType_e type);
    // Registers the readers, applies the timer limit and runs the loop until
    // a reader or timer returns -1 or the process is interrupted. Returns
    // true after the loop ran, false when it was refused. After each pass
    // the loop serves the publishers bound on this thread when they are due
    // (MqPublishers.h; it wakes for them only at the pace they ask for), and
    // it runs a timer of the reactor's own, every kMqServeEvery, so that a
    // pass comes that often and, every kMqRestoreEvery, the sockets whose
    // connection libzmq gave up on are made again (MqSubSocket.h); the
    // limit counts only the program's timers.
    bool StartLoop(MqDataType_e type);

    // Messages a kind's socket queues per connection before libzmq stops
    // reading from that peer (ZeroMQ's receive high-water mark; 0 = no
    // limit), in place of the mark of the endpoint it connects first
    // (MqSock.h). True when set; only before that socket's first connection
    // (false after: the mark is the socket's, and never changed while it has
    // connections).
    [[nodiscard]] bool SetReceiveHighWaterMark(bool binary, int messages);

    // The loop's passes so far, and the times it asked a socket for its
    // events (ZMQ_EVENTS: in libzmq a getpid and a poll; MqLoop.h), for
    // tests and diagnostics.
    uint64_t LoopPasses() const;
    uint64_t SocketEventQueries() const;

    // Bytes the readers keep between messages for the texts they hand out
    // (for tests and diagnostics): small, whatever the last message was.
    size_t HeldTextBytes() const { return mTopicText.capacity() + mDataText.capacity(); }

    // Destroys every socket; the reactor is invalid afterwards and refuses
    // every operation. The loop itself lives until destruction.
    void CloseMq();

    static void SetLogLevel(LogLevel_e level) { mLogLevel = level; }

protected:
    MqReactor();
    virtual ~MqReactor();
    MqReactor(const MqReactor&) = delete;
    MqReactor& operator=(const MqReactor&) = delete;

    // The class's log site (LogSite.h); derived reactors log through it too.
    static Logger* mpLogger;
    static LogLevel_e mLogLevel;

private:
    // A program's timer callback with its argument: the loop calls
    // TimerTrampoline, which keeps an exception from unwinding through the
    // loop.
    struct TimerEntry
    {
        pReactorTimerCallback callback;
        void* arg;
    };

    MqSubSocket& Subs(bool binary) { return mSubs[binary ? 1 : 0]; }
    const MqSubSocket& Subs(bool binary) const { return mSubs[binary ? 1 : 0]; }
    bool ConnectAndSubscribe(const char* endpoint, mqTopics_t topics, int rows, bool binary,
                             bool ipcForm);
    void SubscribeRow(bool binary, const char* row, int index, bool ipcForm);
    void RegisterReader(zsock_t* sock, bool binary);
    // The owner called the kind's socket outside its reader (MqLoop.h).
    void Touched(bool binary);
    static int TimerTrampoline(int timerId, void* arg);
    static int RestoreTimer(int timerId, void* arg);
    static int ServePublishers(void* arg);
    // The loop's readers (arg is the reactor).
    static int ReaderCallback(zsock_t* sock, void* arg);
    static int ReaderCallbackForBinaryData(zsock_t* sock, void* arg);
    // The reader's result from the program's callback result.
    static int Finish(int rv);
    // Runs operation; an exception (from a program's callback, or an
    // allocation) is logged at Critical and gives fallback.
    template <typename Result, typename Operation>
    static Result Guarded(Result fallback, Operation operation);
    // Registers the reader of a kind on its socket, and on one made later.
    void ServeKind(bool binary);
    // Serves the messages waiting on sock; the loop's reader result.
    int Serve(zsock_t* sock, bool binary);
    // Reads one waiting message and hands it to the callback (its result in
    // rv); false when nothing was waiting.
    bool ReadStringMessage(void* handle, int* rv);
    bool ReadBinaryMessage(void* handle, int* rv);

    int miSlot = -1;
    int miProbeId = 0;
    std::unique_ptr<cMqLoop> mpLoop;
    MqSubSocket mSubs[2]; // string, binary
    bool mbServed[2] = {false, false}; // the kind's reader is registered
    bool mbIsValidReactor = false;
    uint32_t mlTopics = 0;
    uint32_t mlMaxTimers = 10;
    uint32_t mlTimers = 0;
    int mReceiveHwm[2] = {-1, -1}; // string, binary: -1 = the endpoint's own
    int mRestoreTimer = -1;
    pReactorReaderCallback mpReactorReaderCallback = nullptr;
    pReactorReaderCallbackForBinaryData mpReactorReaderCallbackForBinaryData = nullptr;
    std::list<TimerEntry> mTimerEntries; // stable addresses: the loop keeps pointers
    std::string mTopicText;             // the texts handed to the callbacks,
    std::string mDataText;              // reused from message to message
    MqFrames mBinaryFrames;             // likewise
};
