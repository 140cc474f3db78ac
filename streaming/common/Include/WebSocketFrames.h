#pragma once
// Follows the frames of a WebSocket connection's input as its bytes pass
// (RFC 6455 framing) to bound what one message may grow to. libsoup bounds
// each frame, but it joins the fragments of a message however many come,
// so a server could fill the publisher's memory with one message that
// never ends. Pass refuses once a data message's payload, its fragments
// together, would go past the bound; control frames between fragments
// count for nothing. The bound is checked at each frame's header, before
// any of its payload is taken.

#include <cstddef>
#include <cstdint>

class cWebSocketFrames
{
public:
    explicit cWebSocketFrames(uint64_t maxMessage) : mMax(maxMessage) {}

    // The input's next bytes; false once a message went past the bound
    // (and from then on).
    bool Pass(const uint8_t* data, size_t size);
    bool Overflowed() const { return mbOverflow; }
    // The payload of the current message, counted to the frame header
    // that ended the taking (it saturates, never wraps).
    uint64_t MessageBytes() const { return mMessage; }

private:
    size_t HeaderSize() const;
    void HeaderDone();

    const uint64_t mMax;
    uint8_t mHeader[14] = {};
    size_t mHeaderHave = 0;
    uint64_t mPayloadLeft = 0;
    uint64_t mMessage = 0;
    bool mbOverflow = false;
};
