/*
 * Follows the frame headers in a WebSocket byte stream, which may arrive in pieces of any size, to
 * bound the length of a message. Pass skips payload and collects header bytes; HeaderDone adds
 * each data frame's length to the message's sum. Once the sum is past the limit, Pass refuses for
 * good.
 */
#include "WebSocketFrames.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint8_t kFin = 0x80;
constexpr uint8_t kOpcode = 0x0f;
constexpr uint8_t kControl = 0x08;
constexpr uint8_t kMasked = 0x80;
constexpr uint8_t kLength = 0x7f;

} // namespace

// Two until the second byte is there, as it tells the rest: length code 126 with a mask gives 2 +
// 2 + 4 = 8.
size_t cWebSocketFrames::HeaderSize() const
{
    if (mHeaderHave < 2)
        return 2;
    const uint8_t length = mHeader[1] & kLength;
    const size_t extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    return 2 + extended + ((mHeader[1] & kMasked) != 0 ? 4 : 0);
}

void cWebSocketFrames::HeaderDone()
{
    uint64_t length = mHeader[1] & kLength;
    if (length >= 126) {
        const size_t bytes = length == 126 ? 2 : 8;
        length = 0;
        for (size_t i = 0; i < bytes; ++i)
            length = length << 8 | mHeader[2 + i];
    }
    const uint8_t opcode = mHeader[0] & kOpcode;
    // Control frames may come between the fragments of a message and do not count towards it.
    if ((opcode & kControl) == 0) {
        if (opcode != 0)
            mMessage = 0; // the first frame of a message
        // Stops at the maximum instead of wrapping round to a small sum under the limit.
        mMessage = length > std::numeric_limits<uint64_t>::max() - mMessage ? std::numeric_limits<uint64_t>::max()
                                                                             : mMessage + length;
        mbOverflow = mMessage > mMax;
        // After an overflow the sum is kept.
        if ((mHeader[0] & kFin) != 0 && !mbOverflow)
            mMessage = 0;
    }
    mPayloadLeft = length;
    mHeaderHave = 0;
}

bool cWebSocketFrames::Pass(const uint8_t* data, size_t size)
{
    while (size > 0 && !mbOverflow) {
        if (mPayloadLeft > 0) {
            const size_t skip = static_cast<size_t>(std::min<uint64_t>(mPayloadLeft, size));
            mPayloadLeft -= skip;
            data += skip;
            size -= skip;
            continue;
        }
        mHeader[mHeaderHave++] = *data++;
        --size;
        if (mHeaderHave == HeaderSize())
            HeaderDone();
    }
    return !mbOverflow;
}
