#include "LoudnessFrames.h"

namespace {

constexpr size_t kMaxValues = 16;

} // namespace

bool SendInt16Frames(MqSock_t* sock, const char* topic, const int16_t* values, size_t count)
{
    if (sock == nullptr || topic == nullptr || count > kMaxValues || (values == nullptr && count != 0))
        return false;
    uint8_t bytes[kMaxValues][2];
    MqBytes frames[kMaxValues];
    for (size_t i = 0; i < count; ++i) {
        const uint16_t v = static_cast<uint16_t>(values[i]);
        bytes[i][0] = static_cast<uint8_t>(v & 0xFF);
        bytes[i][1] = static_cast<uint8_t>(v >> 8);
        frames[i] = MqBytes{bytes[i], sizeof(bytes[i])};
    }
    return MqPubHandler::SendBinaryFrames(sock, topic, frames, count);
}

uint64_t ReadLittleEndian(const uint8_t* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = size; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}
