#include "MqFrames.h"

#include <zmq.h>

#include <cstring>

// One libzmq message, initialised for its whole life: a receive into it
// releases what it held before.
struct MqFrames::Frame
{
    Frame() { zmq_msg_init(&msg); }
    ~Frame() { zmq_msg_close(&msg); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    zmq_msg_t msg;
};

namespace {

// Frame slots kept from message to message: more than any message of the
// unit's binary forms has.
constexpr size_t kKeepSlots = 64;

} // namespace

MqFrames::MqFrames() = default;
MqFrames::~MqFrames() = default;

size_t MqFrames::Size(size_t i) const
{
    return i < mUsed ? zmq_msg_size(&mFrames[i]->msg) : 0;
}

bool MqFrames::Copy(size_t i, void* dest, size_t size) const
{
    if (i >= mUsed || dest == nullptr || zmq_msg_size(&mFrames[i]->msg) < size)
        return false;
    if (size != 0)
        std::memcpy(dest, zmq_msg_data(&mFrames[i]->msg), size);
    return true;
}

std::string MqFrames::Bytes(size_t i) const
{
    if (i >= mUsed)
        return std::string();
    zmq_msg_t* msg = &mFrames[i]->msg;
    return std::string(static_cast<const char*>(zmq_msg_data(msg)), zmq_msg_size(msg));
}

MqFrames::Frame* MqFrames::Slot()
{
    if (mUsed == mFrames.size())
        mFrames.push_back(std::make_unique<Frame>());
    return mFrames[mUsed].get();
}

bool MqFrames::Append(const void* data, size_t size)
{
    if (data == nullptr && size != 0)
        return false;
    Frame* frame = Slot();
    zmq_msg_close(&frame->msg);
    if (zmq_msg_init_size(&frame->msg, size) != 0) {
        zmq_msg_init(&frame->msg);
        return false;
    }
    if (size != 0)
        std::memcpy(zmq_msg_data(&frame->msg), data, size);
    ++mUsed;
    return true;
}

void MqFrames::Clear()
{
    // Release the payloads now rather than at the next message: a large
    // frame would otherwise stay held while the program waits.
    for (size_t i = 0; i < mUsed; ++i) {
        zmq_msg_close(&mFrames[i]->msg);
        zmq_msg_init(&mFrames[i]->msg);
    }
    mUsed = 0;
    // A message of many frames leaves as many slots: keep those a usual
    // message needs, give back the rest.
    if (mFrames.size() > kKeepSlots) {
        mFrames.resize(kKeepSlots);
        mFrames.shrink_to_fit();
    }
}

bool MqFrames::ReceiveNext(void* handle, bool* more)
{
    Frame* frame = Slot();
    // Never waits: the reader runs when input is there, and the frames of
    // one message arrive together.
    if (zmq_msg_recv(&frame->msg, handle, ZMQ_DONTWAIT) < 0) {
        *more = false;
        return false;
    }
    *more = zmq_msg_more(&frame->msg) != 0;
    ++mUsed;
    return true;
}
