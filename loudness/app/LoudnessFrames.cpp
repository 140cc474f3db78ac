#include "LoudnessFrames.h"

#include <czmq.h>

#include <cstring>

bool SendInt16Frames(zsock_t* sock, const char* topic, const int16_t* values, size_t count)
{
    if (sock == nullptr || topic == nullptr)
        return false;
    zmsg_t* msg = zmsg_new();
    if (msg == nullptr)
        return false;
    bool built = zmsg_addmem(msg, topic, std::strlen(topic)) == 0;
    for (size_t i = 0; built && i < count; ++i) {
        const uint16_t v = static_cast<uint16_t>(values[i]);
        const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
        built = zmsg_addmem(msg, bytes, sizeof(bytes)) == 0;
    }
    if (!built) {
        zmsg_destroy(&msg);
        return false;
    }
    // zmsg_send destroys the message whether or not it was sent.
    return zmsg_send(&msg, sock) == 0;
}

uint64_t ReadLittleEndian(const uint8_t* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = size; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}
