#pragma once
// Ownership of a CZMQ socket by the messaging core's classes: a member of
// type MqSockPtr destroys its socket (MqCloseSock) when it is reset or goes
// out of scope.
//
// Every socket the core creates comes from MqNewSock, and every connection
// it makes goes through MqConnect: together they give each connection the
// largest frame its peer may send (MqLimits below), sized by what the
// connection really carries, and the number of messages it may queue (the
// socket's, set before its first connection: MqSetQueueLimit).

#include <cstdint>
#include <memory>
#include <sys/types.h>

typedef struct _zsock_t zsock_t;

struct MqSockCloser
{
    void operator()(zsock_t* sock) const;
};

using MqSockPtr = std::unique_ptr<zsock_t, MqSockCloser>;

// Destroys *sock and nulls it (null is ignored). A layer above that keeps
// something per socket (the drop watch, MqDropWatch.h; the publishers'
// accounts, MqPublishers.h) ends it first through the hook it installs;
// the hooks run on the closing thread, in the order installed, before the
// socket is destroyed, for every socket closed here.
void MqCloseSock(zsock_t** sock);
using MqBeforeCloseHook = void (*)(zsock_t* sock);
// Installs hook, once however often it is given; at most kMqCloseHooks
// hooks per process (false past that, or for null).
constexpr int kMqCloseHooks = 4;
bool MqAddBeforeCloseHook(MqBeforeCloseHook hook);

// What one connection of a socket may make the program hold. libzmq checks
// the frame limit per frame (it closes the connection of a peer that sends
// a bigger frame; a SUB socket's owner makes the socket again,
// MqSubSocket.h) and keeps at most the socket's queue limit of whole
// messages of one connection queued: past that it stops reading from the
// peer, whose own send queue then holds or drops what follows. The queue
// limit is one per socket, the `receiveHwm` of the endpoint it connected
// first (or the owner's, MqSetQueueLimit). So a connection holds at most
// (queue limit + 1) x maxFrame bytes of frames,
// except for the frames of one multipart message that never ends: libzmq
// keeps them all until the last arrives and bounds neither their count nor
// their sum (README.md, "What it does not do").
struct MqLimits
{
    int64_t maxFrame; // ZMQ_MAXMSGSIZE: the largest frame, in bytes
    int receiveHwm;   // ZMQ_RCVHWM: whole messages queued per connection
};

// What reaches a publisher from its peers is subscriptions: our readers
// subscribe topics of at most 127 characters, which travel as a frame of at
// most 137 bytes (ZMTP 3.1's SUBSCRIBE command), and the handshake's
// commands are smaller still. How many a peer may send is bounded by the
// publisher itself (MqPublishers.h), as it reads them; but libzmq files
// every subscription it moves into the socket before the program sees it,
// and it moves all that waits, for as long as more comes. A short queue
// makes it hand them over a few at a time, so the publisher counts them
// almost as they come (a subscriber's few hundred at its start go through
// in a few rounds of the publisher's reading).
constexpr MqLimits kMqPublisherLimits{256, 16};
// Whole messages a publisher queues for one subscriber that does not read
// (ZMQ_SNDHWM; libzmq's default is 1000): past it, that subscriber misses
// messages, the others do not. The unit's publishers send a few tens of
// messages a second, so a subscriber that stalls for a second or two loses
// nothing, while one that never reads holds at most this many.
constexpr int kMqPublisherSendHwm = 128;
// A PUSH socket's peers send it nothing.
constexpr MqLimits kMqSenderLimits{4 * 1024, 1000};
// The application server's documents (appServer.ipc, TCP 7000): presets,
// preset groups and the menu information are the only documents of the
// unit whose size grows with what the operator stores, and the only ones
// that come near megabytes; a full preset is tens of kilobytes. 1 MiB with
// 16 waiting bounds a connection at 17 MiB.
constexpr MqLimits kMqAppServerLimits{1024 * 1024, 16};
// The Dolby decoder's records (dlbMetadataPub.ipc, TCP 2002 and 2004):
// frames of at most a few hundred bytes, but a personalisation message is
// 2371 frames, each queued as a message part of its own; 16 such messages
// wait at most.
constexpr MqLimits kMqDolbyDecoderLimits{64 * 1024, 16};
// Every other subscription: states, commands, meter and loudness records,
// the front panels' documents, the supervisor's and the system services'
// messages. All have a fixed form of at most a few kilobytes; 256 KiB
// leaves room for long texts, and 64 waiting bound a connection at about
// 16 MiB while a burst still drains without waiting on the publisher.
constexpr MqLimits kMqDocumentLimits{256 * 1024, 64};

// The limits of a socket of ZeroMQ type `type` (ZMQ_PUB, ZMQ_XPUB, ZMQ_SUB, ZMQ_PUSH)
// for a connection to `endpoint` (a whole endpoint text, "ipc://..." or
// "tcp://..."; only a SUB socket's limits depend on it: by the endpoint's
// name or TCP port, which name its writer). A null endpoint gives the
// type's default; -1 limits for another type.
MqLimits MqLimitsOf(int type, const char* endpoint);
// The frame limit of a socket of that type for that endpoint.
int64_t MqMaxMessageOf(int type, const char* endpoint = nullptr);
// How long a closed socket goes on sending what it holds, at most.
// libzmq 4.3.4 aborts the program when a connection half-way through
// writing a message of several frames ends during the socket's close after
// the linger timer fired (at once without a linger): the timer makes the
// session's queue unreadable before the connection is gone, and the session
// can then no longer read the message's rest to discard it. A unit shutting
// down is that case: publishers close while their subscribers go. So the
// drop watch ends a watched publisher's connections still open this long
// after its close (MqDropWatch.h), its queues still readable, and
// libzmq's timer is put off to kMqWatchedCloseLingerMs; every other socket
// keeps this linger. The context's end at the program's exit waits at most
// this long for a peer that stopped reading.
constexpr int kMqCloseLingerMs = 200;
// A watched publisher's linger once it closes. Its timer ends only what
// the watch cannot: a connection whose peer left just before the close,
// messages still queued for it, keeps its queue with no descriptor left to
// end, and without a timer the context's end at the program's exit would
// wait for it for good; no connection is left to abort it. The watch's cut
// is safe only if libzmq's I/O thread takes it before this timer fires:
// the margin past kMqCloseLingerMs is for the watch's thread and libzmq's
// on loaded cores (what the timer costs is a wait at the program's exit in
// that rare case).
constexpr int kMqWatchedCloseLingerMs = 1000;
// The latest the watch cuts a closed publisher's connection, after its
// close; later (its thread held up) it leaves the connection to libzmq's
// timer, which the cut must come before: this leaves libzmq's I/O thread
// kMqWatchedCloseLingerMs - kMqLatestCloseCutMs to take it.
constexpr int kMqLatestCloseCutMs = 600;

// A publisher's handshakes name this domain, so that libzmq asks the drop
// watch's handshake gate before it lets a new connection carry anything
// (MqHandshakeGate.h), and a handshake not done within kMqHandshakeLimitMs
// ends its connection: a peer that connects and never speaks holds its
// place that long at most (libzmq's default is 30 s). The unit's
// subscribers are done within milliseconds.
constexpr const char* kMqHandshakeDomain = "mq-publisher";
constexpr int kMqHandshakeLimitMs = 3000;
// Connections a publisher's listener lets wait to be accepted (libzmq's
// default is 100, the kernel's ceiling net.core.somaxconn): a crowd whose
// connections are refused as fast as libzmq accepts them should still leave
// a newcomer of the unit room in the queue.
constexpr int kMqListenBacklog = 1024;

// A new socket of ZeroMQ type ZMQ_PUB, ZMQ_XPUB, ZMQ_SUB or ZMQ_PUSH with its
// type's default limits and kMqCloseLingerMs set; null for another type or
// when it cannot be made. An XPUB socket is a publisher that hands every
// subscription and unsubscription to its owner (ZMQ_XPUB_VERBOSER), who
// must read them (MqPublishers.h), queues kMqPublisherSendHwm messages per
// subscriber, and holds its handshakes as above.
zsock_t* MqNewSock(int type);
// Sets how many whole messages each connection of sock may queue: the
// endpoint's queue limit (MqLimitsOf), or `receiveHwm` when it is 0 or more
// (0: none). Call it only on a socket that has not connected yet: libzmq
// applies a changed queue limit to every connection the socket has, also
// to one it is ending, and libzmq 4.3.4 then sends the change to a pipe it
// may already have deleted (its I/O thread crashes when several
// connections drop together). So all the connections of one socket share
// the limit set before its first. 0 on success, -1 otherwise.
int MqSetQueueLimit(zsock_t* sock, const char* endpoint, int receiveHwm = -1);
// Connects sock (made by MqNewSock) to endpoint with the endpoint's frame
// limit. libzmq copies the frame limit into a connection when it is made
// and never into one it has, so each endpoint of one socket keeps its own,
// and a socket may connect (or connect again) at any time. The queue limit
// is left as it is (MqSetQueueLimit). 0 on success, -1 otherwise.
int MqConnect(zsock_t* sock, const char* endpoint);

// The inode of the socket on descriptor fd: a connection libzmq reads on fd
// is known by it, since libzmq may close fd and a new connection take the
// number. False when fd is no socket (closed, or reused for a file).
bool MqSocketInode(int fd, ino_t* inode);
// The same, read from fd's link in /proc: for a descriptor that libzmq may
// have closed already and another thread opened again, which the look must
// not touch (to ThreadSanitizer an fstat there races with that thread).
bool MqSocketInodeByLink(int fd, ino_t* inode);
// A socket descriptor's link text in /proc ("socket:[<inode>]") -> inode;
// false for any other text.
bool MqSocketLinkInode(const char* link, ino_t* inode);
