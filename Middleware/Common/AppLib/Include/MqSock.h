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

typedef struct _zsock_t zsock_t;

struct MqSockCloser
{
    void operator()(zsock_t* sock) const;
};

using MqSockPtr = std::unique_ptr<zsock_t, MqSockCloser>;

// Destroys *sock and nulls it (null is ignored). A layer above that keeps
// something per socket (the drop watch, MqDropWatch.h) ends it first through
// the hook it installs; the hook runs on the closing thread, before the
// socket is destroyed, for every socket closed here.
void MqCloseSock(zsock_t** sock);
using MqBeforeCloseHook = void (*)(zsock_t* sock);
// Installs hook (null removes it); one hook per process.
void MqSetBeforeCloseHook(MqBeforeCloseHook hook);

// What one connection of a socket may make the program hold. libzmq checks
// the frame limit per frame (it closes the connection of a peer that sends
// a bigger frame; a SUB socket's owner connects it again, MqReconnector.h)
// and keeps at most the socket's queue limit of whole messages of one
// connection queued: past that it stops reading from the peer, whose own
// send queue then holds or drops what follows. The queue limit is one per
// socket, the `receiveHwm` of the endpoint it connected first (or the
// owner's, MqSetQueueLimit). So a connection holds at most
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
// subscribe topics of at most 127 characters. libzmq reads them as they
// come, so the default queue is never filled by a well-behaved peer.
constexpr MqLimits kMqPublisherLimits{4 * 1024, 1000};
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

// The limits of a socket of ZeroMQ type `type` (ZMQ_PUB, ZMQ_SUB, ZMQ_PUSH)
// for a connection to `endpoint` (a whole endpoint text, "ipc://..." or
// "tcp://..."; only a SUB socket's limits depend on it: by the endpoint's
// name or TCP port, which name its writer). A null endpoint gives the
// type's default; -1 limits for another type.
MqLimits MqLimitsOf(int type, const char* endpoint);
// The frame limit of a socket of that type for that endpoint.
int64_t MqMaxMessageOf(int type, const char* endpoint = nullptr);
// How long a closed socket goes on sending what it holds. libzmq 4.3.4
// aborts the program when a socket closed without a linger is half-way
// through writing a message of several frames and the peer's connection
// ends before the close is through (a unit shutting down: publishers close
// while their subscribers go). With a linger the connection finishes the
// message, or drops it whole, instead. The context's end at the program's
// exit waits at most this long for a peer that stopped reading.
constexpr int kMqCloseLingerMs = 200;

// A new socket of ZeroMQ type ZMQ_PUB, ZMQ_SUB or ZMQ_PUSH with its type's
// default limits and kMqCloseLingerMs set; null for another type or when it
// cannot be made.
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
