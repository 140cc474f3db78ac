#pragma once
// Binary frames of the loudness messages (little-endian numbers).

#include "MqPubHandler.h"

#include <cstddef>
#include <cstdint>

// A topic frame followed by one int16 frame per value (at most 16), sent as
// one message (all frames or none). True when sent; false when the socket or
// topic is missing, there are more than 16 values or the send failed.
bool SendInt16Frames(MqSock_t* sock, const char* topic, const int16_t* values, size_t count);

// The unsigned little-endian number in the first `size` bytes (at most 8).
uint64_t ReadLittleEndian(const uint8_t* bytes, size_t size);
