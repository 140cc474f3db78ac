#pragma once
// Binary frames of the loudness messages (little-endian numbers).

#include <cstddef>
#include <cstdint>

typedef struct _zsock_t zsock_t;

// A topic frame followed by one int16 frame per value, sent as one message
// (all frames or none). False when the socket or topic is missing or the
// send failed.
bool SendInt16Frames(zsock_t* sock, const char* topic, const int16_t* values, size_t count);

// The unsigned little-endian number in the first `size` bytes (at most 8).
uint64_t ReadLittleEndian(const uint8_t* bytes, size_t size);
