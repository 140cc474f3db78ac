#pragma once

#include <zmq.h>

#include <cstddef>
#include <string>

// One received frame of a message, closed when it goes out of scope. Used
// by the messaging core's readers only (the reactor, the polled subscriber
// and the publishers reading their subscriptions), never outside this
// library.
class cMqMsgPart
{
public:
    cMqMsgPart() { zmq_msg_init(&mMsg); }
    ~cMqMsgPart() { zmq_msg_close(&mMsg); }
    cMqMsgPart(const cMqMsgPart&) = delete;
    cMqMsgPart& operator=(const cMqMsgPart&) = delete;

    // Never waits: the frames of one message arrive together, so once the
    // first is there the rest are too; callers read only when input is there.
    bool Recv(void* handle) { return zmq_msg_recv(&mMsg, handle, ZMQ_DONTWAIT) >= 0; }
    bool More() { return zmq_msg_more(&mMsg) != 0; }
    const void* Data() { return zmq_msg_data(&mMsg); }
    size_t Size() { return zmq_msg_size(&mMsg); }
    void CopyTo(std::string* text) { text->assign(static_cast<const char*>(Data()), Size()); }
    // The descriptor of the connection it came on; -1 for what libzmq made
    // itself (a publisher's cancellations when a connection ends).
    int Descriptor() { return zmq_msg_get(&mMsg, ZMQ_SRCFD); }
    // The peer's address as libzmq gives it; "?" without one.
    std::string Peer()
    {
        const char* address = zmq_msg_gets(&mMsg, "Peer-Address");
        return address != nullptr ? address : "?";
    }

private:
    zmq_msg_t mMsg;
};
