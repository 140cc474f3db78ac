/*
 * Publishes an array of readings as one message.
 */
#include "LoudnessFrames.h"

#include "MqLoudnessData.h"
#include "MqNames.h"

bool SendLoudnessFrames(MqSock_t* sock, const int16_t* values, size_t count)
{
    const MqLoudnessData frames(values, count);
    // A count that differs means not all values were taken, so nothing is sent.
    return frames.Count() == count &&
           MqPubHandler::SendBinaryFrames(sock, mqnames::kTopicLoudnessData, frames.Frames(), frames.Count());
}
