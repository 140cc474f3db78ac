/*
 * Receives messages of several frames through one MqSubSocket, into a Message whose buffers are
 * reused from one receive to the next. After connecting and subscribing, the owner calls Poll or
 * TryReceive; both run Upkeep first, which restores abandoned connections when due and serves the
 * program's own publishers. That work depends on these calls being made regularly.
 */
#include "MqSubscriber.h"

#include "MqDropWatch.h"
#include "MqEndpoint.h"
#include "MqMsgPart.h"
#include "MqPublishers.h"
#include "MqSock.h"

#include <czmq.h>

#include <cstring>

namespace {

bool TopicFits(const char* topic)
{
    // The terminator must lie within the row, so a topic has at most kMqTopicRowSize - 1
    // characters. memchr stops at the first match and does not read past a shorter string's end.
    return topic != nullptr && memchr(topic, '\0', kMqTopicRowSize) != nullptr;
}

} // namespace

const std::string& MqSubscriber::Message::Frame(size_t i) const
{
    // Static, so the reference returned for an index out of range stays valid.
    static const std::string kNone;
    return i < mCount ? mFrames[i] : kNone;
}

// Copies the first size bytes: 4 from a 6-byte frame succeeds, while a 3-byte frame fails and
// leaves dest untouched.
bool MqSubscriber::Message::CopyFrame(size_t i, void* dest, size_t size) const
{
    if (dest == nullptr || i >= mCount || mFrames[i].size() < size)
        return false;
    memcpy(dest, mFrames[i].data(), size);
    return true;
}

void MqSubscriber::Message::Clear()
{
    // The strings stay in mFrames with their buffers; mCount alone says which are part of the
    // message.
    mCount = 0;
    mbTruncated = false;
}

void MqSubscriber::Message::Trim()
{
    Clear();
    if (mFrames.size() > kKeepFrames) {
        mFrames.resize(kKeepFrames);
        mFrames.shrink_to_fit();
    }
    for (std::string& frame : mFrames) {
        // Swapping with an empty string gives the buffer back, where clear() would normally keep
        // the capacity.
        if (frame.capacity() > kKeepFrameBytes)
            std::string().swap(frame);
    }
}

size_t MqSubscriber::Message::HeldBytes() const
{
    size_t bytes = 0;
    // Counts capacity, and also frames beyond mCount, since their buffers are still held.
    for (const std::string& frame : mFrames)
        bytes += frame.capacity();
    return bytes;
}

void MqSubscriber::Message::Append(const void* data, size_t size)
{
    if (mCount == kMaxFrames) {
        mbTruncated = true;
        return;
    }
    // mCount never exceeds mFrames.size(), so one new string is enough; otherwise an old one is
    // overwritten and its buffer reused.
    if (mCount == mFrames.size())
        mFrames.emplace_back();
    mFrames[mCount].assign(static_cast<const char*>(data), size);
    ++mCount;
}

bool MqSubscriber::ConnectIpc(const char* name)
{
    if (name == nullptr)
        return false;
    return Connect(MqIpcEndpoint(name).c_str());
}

bool MqSubscriber::ConnectTcp(const char* address, unsigned port)
{
    if (address == nullptr || port == 0)
        return false;
    return Connect(MqTcpEndpoint(address, port).c_str());
}

bool MqSubscriber::Connect(const char* endpoint)
{
    return endpoint != nullptr && mSub.Connect(endpoint);
}

bool MqSubscriber::Subscribe(const char* topic)
{
    if (!TopicFits(topic))
        return false;
    mSub.Subscribe(topic);
    return true;
}

bool MqSubscriber::Unsubscribe(const char* topic)
{
    if (!TopicFits(topic))
        return false;
    mSub.Unsubscribe(topic);
    return true;
}

bool MqSubscriber::SubscribeRows(mqTopics_t topics, int rows)
{
    if (topics == nullptr || rows < 1)
        return false;
    bool all = true;
    // Subscribe stands before the &&, so a row that does not fit makes the result false without
    // stopping the rows after it.
    for (int i = 0; i < rows; ++i)
        all = Subscribe(topics[i]) && all;
    return all;
}

void MqSubscriber::Upkeep()
{
    (void)mSub.RestoreIfDue();
    (void)cMqPublishers::ServeOwn();
}

bool MqSubscriber::Poll(int timeoutMs)
{
    // Runs before the socket is looked up, because a restore may replace it.
    Upkeep();
    if (!mSub.Connected())
        return false;
    zmq_pollitem_t item = {zsock_resolve(mSub.Socket()), 0, ZMQ_POLLIN, 0};
    // A negative timeout becomes 0, as zmq_poll would take -1 as waiting without end.
    return zmq_poll(&item, 1, timeoutMs < 0 ? 0 : timeoutMs) > 0 && (item.revents & ZMQ_POLLIN);
}

bool MqSubscriber::TryReceive(Message* message)
{
    if (message == nullptr)
        return false;
    Upkeep();
    if (!mSub.Connected())
        return false;
    void* handle = zsock_resolve(mSub.Socket());
    cMqMsgPart first;
    if (!first.Recv(handle))
        return false;
    // Cleared only after a first frame came, so a call that receives nothing leaves the previous
    // message intact.
    message->Clear();
    message->Append(first.Data(), first.Size());
    bool more = first.More();
    // Reads on even when Append drops frames past kMaxFrames, so the next call starts at a new
    // message.
    while (more) {
        cMqMsgPart next;
        if (!next.Recv(handle))
            break;
        message->Append(next.Data(), next.Size());
        more = next.More();
    }
    return true;
}
