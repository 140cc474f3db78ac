#pragma once
// A SUB socket read by polling, for programs whose own event loop (Qt) owns
// the thread: no reactor and no callback. The owner connects it, subscribes
// topics, and from its own timer takes the next waiting message, received
// whole and without waiting into a message object it keeps and reuses.
//
// Used from one thread only, like every ZeroMQ socket. Results that report
// success are true on success.

#include "MqFrames.h"
#include "MqReactor.h" // mqTopics_t, kMqTopicRowSize

#include <cstddef>
#include <string>

typedef struct _zsock_t zsock_t;

// One received message: its topic and the frames after it, in order. The
// frames are copies owned by the record, valid until the next receive into
// it; their storage is reused from message to message.
struct MqMessage_t
{
    std::string topic;
    MqFrames frames;
    bool truncated = false; // frames beyond MqSubscriber::kMaxFrames were dropped
};

class MqSubscriber
{
public:
    // Frames kept of one message after its topic; further frames are
    // received and dropped, and the message says so.
    static constexpr size_t kMaxFrames = 4096;

    // Creates the SUB socket; IsValid() is false when that failed, and every
    // later operation then fails.
    MqSubscriber();
    ~MqSubscriber();
    MqSubscriber(const MqSubscriber&) = delete;
    MqSubscriber& operator=(const MqSubscriber&) = delete;

    bool IsValid() const { return mpSock != nullptr; }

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

    // True when a message is waiting, looking for up to timeoutMs (0: just
    // look; negative values count as 0, so this never blocks for ever).
    [[nodiscard]] bool Poll(int timeoutMs);
    // Receives the next waiting message whole into *message without waiting.
    // False, with *message as it was, when none is waiting.
    [[nodiscard]] bool TryReceive(MqMessage_t* message);

private:
    zsock_t* mpSock = nullptr;
    MqFrames mScratch; // the topic frame, and frames beyond the limit
};
