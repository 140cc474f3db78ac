#pragma once
// A SUB socket read by polling, for programs whose own event loop (Qt) owns
// the thread: no reactor and no callback. The owner connects it, subscribes
// topics, and from its own timer takes the next waiting message, received
// whole and without waiting into a message object it keeps and reuses.
//
// Used from one thread only, like every ZeroMQ socket. Results that report
// success are true on success.

#include "MqReactor.h" // mqTopics_t, kMqTopicRowSize
#include "MqSubSocket.h"

#include <cstddef>
#include <string>
#include <vector>

typedef struct _zsock_t zsock_t;

class MqSubscriber
{
public:
    // One received message: its frames in order, the topic first. The frames
    // are copies owned by the object, valid until the next receive into it;
    // their storage is reused from message to message, up to what Trim
    // keeps.
    class Message
    {
    public:
        // Frames kept of one message; further frames are received and
        // dropped, and Truncated() says so.
        static constexpr size_t kMaxFrames = 4096;

        size_t FrameCount() const { return mCount; }
        bool Truncated() const { return mbTruncated; }
        // Bytes in frame i; 0 when there is no frame i.
        size_t FrameSize(size_t i) const { return i < mCount ? mFrames[i].size() : 0; }
        // Frame i whole (binary-safe); an empty text when there is no frame i.
        const std::string& Frame(size_t i) const;
        // Frame 0, the topic.
        const std::string& Topic() const { return Frame(0); }

        // Copies the first `size` bytes of frame i into dest. False, with
        // nothing copied, when there is no frame i or it holds fewer than
        // `size` bytes; a longer frame gives its first `size` bytes.
        [[nodiscard]] bool CopyFrame(size_t i, void* dest, size_t size) const;

        void Clear();
        // Clears the message and gives back the storage a large message left:
        // frames past kKeepFrames, and any frame grown past kKeepFrameBytes.
        // Call it after use; what usual messages need stays for reuse.
        void Trim();
        static constexpr size_t kKeepFrames = 16;
        static constexpr size_t kKeepFrameBytes = 16 * 1024;
        // Storage the frames hold now, in bytes (their capacities).
        size_t HeldBytes() const;
        // Appends one frame (for the receiver and for tests).
        void Append(const void* data, size_t size);

    private:
        std::vector<std::string> mFrames; // first mCount entries are in use
        size_t mCount = 0;
        bool mbTruncated = false;
    };

    // The socket is made as the first endpoint is connected.
    MqSubscriber() = default;
    MqSubscriber(const MqSubscriber&) = delete;
    MqSubscriber& operator=(const MqSubscriber&) = delete;

    // ipc://<message folder>/<name>, through the core's endpoint builder.
    [[nodiscard]] bool ConnectIpc(const char* name);
    // tcp://<address>:<port>; false for a null address or port 0.
    [[nodiscard]] bool ConnectTcp(const char* address, unsigned port);
    // A whole endpoint text ("ipc://...", "tcp://..."). Connecting to a local
    // endpoint nobody has bound yet succeeds: messages flow once it is bound.
    [[nodiscard]] bool Connect(const char* endpoint);

    // Prefix subscriptions ("" = every topic); false for a null topic or one
    // of kMqTopicRowSize characters or more.
    [[nodiscard]] bool Subscribe(const char* topic);
    [[nodiscard]] bool Unsubscribe(const char* topic);
    // Subscribes each row of a topic table; a row without a terminator within
    // its kMqTopicRowSize characters is skipped. True when every row was
    // subscribed.
    [[nodiscard]] bool SubscribeRows(mqTopics_t topics, int rows);

    // Poll and TryReceive also make the socket again, at most once per
    // kMqRestoreEvery, when libzmq gave one of its connections up
    // (MqSubSocket.h): the owner's polls keep its subscriptions alive. They
    // also serve, at most once per kMqServeEvery, the publishers bound on
    // the calling thread (MqPublishers.h).

    // True when a message is waiting, looking for up to timeoutMs (0: just
    // look; negative values count as 0, so this never blocks for ever).
    [[nodiscard]] bool Poll(int timeoutMs);
    // Receives the next waiting message whole into *message without waiting.
    // False, with *message as it was, when none is waiting.
    [[nodiscard]] bool TryReceive(Message* message);

private:
    // Restores and serves the publishers when due (above).
    void Upkeep();

    MqSubSocket mSub;
};

using MqMessage = MqSubscriber::Message;
