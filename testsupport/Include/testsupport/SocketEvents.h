#pragma once
// The connections one libzmq socket accepts and loses, counted from its
// monitor (zmq_socket_monitor): for a peer bound where a program connects,
// whether the program connected and how often its connections dropped.
// Watch the socket before it binds: a connection accepted earlier is not
// counted.
//
// Not thread-safe, like the socket it watches: use it from that socket's
// thread.

#include "testsupport/RawZmqSocket.h"

namespace testsupport {

class cSocketEvents
{
public:
    // `socket` must outlive this object.
    explicit cSocketEvents(void* socket);
    ~cSocketEvents();
    cSocketEvents(const cSocketEvents&) = delete;
    cSocketEvents& operator=(const cSocketEvents&) = delete;

    bool Ready() const { return mbReady; }
    // Takes the events that arrived, without waiting.
    void Pump();
    long Accepted() const { return mAccepted; }
    long Dropped() const { return mDropped; }
    long Live() const { return mAccepted - mDropped; }

private:
    void* mpSocket;
    cRawZmqSocket mEvents;
    bool mbReady = false;
    long mAccepted = 0;
    long mDropped = 0;
};

} // namespace testsupport
