#pragma once
// Ownership of a CZMQ socket by the messaging core's classes: a member of
// type MqSockPtr destroys its socket (MqCloseSock) when it is reset or goes
// out of scope.
//
// Every socket the core creates comes from MqNewSock, which gives it the
// largest message a peer may send it. libzmq closes the connection of a peer
// that sends a bigger one (the peer may reconnect), so no peer can make a
// program hold more than that per message.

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

// What reaches a publisher from its peers is subscriptions: our readers
// subscribe topics of at most 127 characters.
constexpr int64_t kMqPublisherMaxMessage = 4 * 1024;
// Documents reaching a subscriber; presets, preset groups and the menu
// information are the largest and carry no bound of their own.
constexpr int64_t kMqSubscriberMaxMessage = 16 * 1024 * 1024;
// A PUSH socket's peers send it nothing.
constexpr int64_t kMqSenderMaxMessage = 4 * 1024;

// The limit of a socket of ZeroMQ type `type`: the values above for ZMQ_PUB,
// ZMQ_SUB and ZMQ_PUSH, -1 for any other type.
int64_t MqMaxMessageOf(int type);
// A new socket of ZeroMQ type ZMQ_PUB, ZMQ_SUB or ZMQ_PUSH with its limit
// set; null for another type or when it cannot be made.
zsock_t* MqNewSock(int type);
