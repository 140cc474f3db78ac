/*
 * Counts the connections a ZeroMQ socket accepted and lost, from the events of its monitor. Pump
 * takes the waiting events without blocking, so the counts are as fresh as the last call.
 */
#include "testsupport/SocketEvents.h"

#include <zmq.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

cSocketEvents::cSocketEvents(void* socket) : mpSocket(socket), mEvents(ZMQ_PAIR)
{
    // A number per object, since two monitors cannot share an inproc name.
    static int next = 0;
    const std::string monitor = "inproc://socket-events-" + std::to_string(next++);
    mbReady = zmq_socket_monitor(mpSocket, monitor.c_str(), ZMQ_EVENT_ACCEPTED | ZMQ_EVENT_DISCONNECTED) == 0 &&
              mEvents.Connect(monitor);
}

cSocketEvents::~cSocketEvents()
{
    // A null address ends the monitoring.
    zmq_socket_monitor(mpSocket, nullptr, 0);
}

void cSocketEvents::Pump()
{
    // An event is two frames: its number and value, then the endpoint.
    for (std::vector<std::string> e; !(e = mEvents.Recv(Millis(0))).empty();) {
        uint16_t event = 0;
        // A frame too short for the number leaves 0, which counts as neither event.
        if (e[0].size() >= sizeof event)
            std::memcpy(&event, e[0].data(), sizeof event);
        mAccepted += event == ZMQ_EVENT_ACCEPTED;
        mDropped += event == ZMQ_EVENT_DISCONNECTED;
    }
}

} // namespace testsupport
