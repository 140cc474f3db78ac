#pragma once
// Sending the loudness results (MqLoudnessData.h holds their form).

#include "MqPubHandler.h"

#include <cstddef>
#include <cstdint>

// One "LoudnessData" message of `count` values (frame order), all frames or
// none. True when sent; false when the socket is missing, there are more
// than MqLoudnessData::kMaxValues values or the send failed.
bool SendLoudnessFrames(MqSock_t* sock, const int16_t* values, size_t count);
