#pragma once
// The publishers the messaging core binds (MqPubHandler.h): XPUB sockets
// (MqSock.h) that hand their owner every subscription and cancellation with
// the connection it came from. The owner counts them per connection
// (MqPeerLedger.h), drops a connection past its budget, and reads and drops
// anything else a peer sends. What libzmq files before the owner reads it
// is weighed by the drop watch (MqDropWatch.h), from the bytes libzmq read
// of each TCP connection since the owner last read all that waited.
//
// libzmq moves what peers sent into a socket only while its owner calls it:
// subscriptions, and the end of connections that closed, whose buffers stay
// allocated until then (a peer connecting and leaving in a loop would
// otherwise grow a publisher that seldom sends without end). So a publisher
// is served as it sends, at most every kMqServeOnSendEvery (MqPubHandler
// does it: a read costs a system call, several times a send's own cost),
// and, quiet or not, every kMqServeEvery from its thread's loop: the
// reactor's timer and MqSubscriber's polls serve the publishers made on
// their thread, each that may have work (a look at all their descriptors
// costs one poll; a read of each, two system calls). libzmq itself moves what waits only about once a
// millisecond while a socket sends, so the count per connection follows
// it closely either way.
//
// The owner cannot refuse a subscription by its topic: libzmq 4.3.4 hands a
// subscription to the program for that only with ZMQ_XPUB_MANUAL, where one
// accepted after its connection ended puts the freed connection back into
// the socket's matching trie, and the next send that matches reads freed
// memory; a peer that subscribes and leaves at once would bring that about.
// The budget per connection bounds what a peer may subscribe instead.

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

typedef struct _zsock_t zsock_t;

class cMqPeerLedger;

// How often a publisher is served from its thread's loop, and at most as
// it sends.
constexpr auto kMqServeEvery = std::chrono::milliseconds(100);
constexpr auto kMqServeOnSendEvery = std::chrono::milliseconds(1);
// What one serve reads at most: the thread's loop serves all its
// publishers with kMqServeMessages among them, a send kMqServeOnSendMessages
// (more than libzmq moves from one connection at a time, ZMQ_RCVHWM,
// MqSock.h). What is left waits for the next serve, which then comes after
// kMqServeAgainEvery: the thread's wake-ups stay short however much peers
// send (a few hundred microseconds at most), and a backlog drains at tens of
// thousands of messages a second, more than one source may make a publisher
// read (MqPeerLedger.h).
constexpr int kMqServeMessages = 512;
constexpr int kMqServeOnSendMessages = 64;
constexpr auto kMqServeAgainEvery = std::chrono::milliseconds(10);

class cMqPublishers
{
public:
    // A new publisher (MqNewWatchedSock(ZMQ_XPUB)) served by the calling
    // thread from now on, until it is closed (MqCloseSock); null when it
    // cannot be made.
    static zsock_t* NewSock();
    // Reads what waits on sock, a publisher made above, up to `most`
    // messages; nothing for another socket. The number of messages read;
    // when that is all that waited, the ledger takes what libzmq read as
    // seen (cMqPeerLedger::Settle). On the socket's thread.
    static int Serve(zsock_t* sock, int most = kMqServeMessages);
    // Serve, up to kMqServeOnSendMessages, when kMqServeOnSendEvery has
    // passed since the last time for sock; after each send.
    static int ServeOnSend(zsock_t* sock);
    // Serves the calling thread's publishers, kMqServeMessages among them
    // (each an even share, and what the quiet ones leave of theirs to those
    // with more waiting), when kMqServeEvery has passed since the last time
    // on this thread, kMqServeAgainEvery when that left messages waiting,
    // or sooner at the moment a publisher's read to its end would let a
    // connection be judged (newcomers may wait on it,
    // cMqPeerLedger::SettleDue). Returns the milliseconds within which it
    // wants to be called again in those two cases, else -1: a loop that
    // calls it only every kMqServeEvery wakes for it then (the reactor's,
    // cMqLoop::SetAfterPass). A publisher read to its end since its owner
    // last called it is read only when its descriptor (ZMQ_FD) is ready or
    // its ledger's moment has come: one poll looks at all of them.
    static int ServeOwn();
    // The owner called sock outside Serve (bound it): the next ServeOwn
    // reads it whatever its descriptor says.
    static void Touched(zsock_t* sock);
    // Publishers the calling thread serves (tests, diagnostics).
    static int OwnCount();

private:
    struct Entry;
    static std::mutex& Lock();
    static std::map<zsock_t*, Entry>& Entries();
    static void Forget(zsock_t* sock);
    // Notes whether the last Serve of sock read it to its end.
    static void Settled(zsock_t* sock, bool settled);
    static cMqPeerLedger* LedgerOf(zsock_t* sock);
};
