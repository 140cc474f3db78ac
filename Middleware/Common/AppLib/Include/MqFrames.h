#pragma once
// The binary frames of one received message after its topic frame, in order,
// as the messaging core received them. A binary reader gets them for the
// duration of its call; frames are read by copying them into the caller's
// own record, with the size checked first, never by pointing into them.
//
// The core reuses one MqFrames from message to message, so reading costs no
// allocation per frame. Tests and fuzz targets build one with Append.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class MqFrames
{
public:
    MqFrames();
    ~MqFrames();
    MqFrames(const MqFrames&) = delete;
    MqFrames& operator=(const MqFrames&) = delete;

    size_t Count() const { return mUsed; }
    // Size of frame i in bytes; 0 when there is no frame i.
    size_t Size(size_t i) const;
    // Copies the first `size` bytes of frame i into dest. True when frame i
    // exists and holds at least `size` bytes (a longer frame is cut); false,
    // with dest untouched, otherwise.
    [[nodiscard]] bool Copy(size_t i, void* dest, size_t size) const;
    // All bytes of frame i; empty when there is no frame i.
    std::string Bytes(size_t i) const;

    // Adds a frame holding a copy of the bytes; false when it could not be
    // made.
    [[nodiscard]] bool Append(const void* data, size_t size);
    // Forgets every frame and releases its payload; the slots of a usual
    // message are kept for the next one.
    void Clear();

    // For the core's reader: receives the next frame of a message from the
    // libzmq socket handle without waiting. False when nothing could be
    // received; *more tells whether another frame follows.
    bool ReceiveNext(void* handle, bool* more);

private:
    struct Frame;
    Frame* Slot(); // the next unused frame, made when needed

    std::vector<std::unique_ptr<Frame>> mFrames;
    size_t mUsed = 0;
};
