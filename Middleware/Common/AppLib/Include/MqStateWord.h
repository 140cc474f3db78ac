#pragma once
// A state word: one 32-bit unsigned value as the only frame after the
// topic, little-endian (MqLittleEndian.h). Rackd sends its binary states
// so on the states socket (cPubHandler::PublishUint32), today
// "HwmDlbZoomVideoLinesBin" (kTopicHwmDlbZoomVideoLinesBin: the video lines
// of the Dolby zoom); the front panels read them (cZmqSubRotaryEnc).
// A reader takes a value only from a frame of exactly kSize bytes.

#include "MqPubHandler.h" // MqBytes
#include "MqSubscriber.h" // MqMessage

#include <cstddef>
#include <cstdint>

class MqStateWord
{
public:
    // The frame after the topic (frame 1, the topic counted as frame 0).
    static constexpr size_t kValue = 1;
    static constexpr size_t kFrames = 1;
    static constexpr size_t kSize = sizeof(uint32_t);

    // The frame of one message carrying `value`, to send after the topic
    // (Frames(): kFrames entries, valid as long as this object).
    explicit MqStateWord(uint32_t value);
    MqStateWord(const MqStateWord&) = delete;
    MqStateWord& operator=(const MqStateWord&) = delete;
    const MqBytes* Frames() const { return &mFrame; }

    // The value of a message (the topic first): true, with *value set, when
    // frame kValue holds exactly kSize bytes; false, with *value untouched,
    // otherwise.
    [[nodiscard]] static bool Read(const MqMessage& message, uint32_t* value);

private:
    uint8_t mBytes[kSize];
    MqBytes mFrame;
};
