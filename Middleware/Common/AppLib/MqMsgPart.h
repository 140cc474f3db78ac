#pragma once

#include <zmq.h>

#include <cstddef>
#include <string>

// One received frame of a message, closed when it goes out of scope. Used
// by the messaging core's readers only (the reactor and the polled
// subscriber), never outside this library.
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

private:
    zmq_msg_t mMsg;
};
