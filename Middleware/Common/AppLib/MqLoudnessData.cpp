/*
 * Carries 16-bit values as little-endian message frames, one value a frame, and reads them back
 * from a received message, where the values start at frame 1.
 */
#include "MqLoudnessData.h"

#include "MqLittleEndian.h"

MqLoudnessData::MqLoudnessData(const int16_t* values, size_t count)
{
    if (count > kMaxValues || (values == nullptr && count != 0))
        return;
    for (size_t i = 0; i < count; ++i) {
        MqPutLe(mBytes[i], values[i]);
        mFrames[i] = {mBytes[i], kValueSize};
    }
    mCount = count;
}

bool MqLoudnessData::ReadValue(const MqMessage& message, size_t frame, int16_t* value)
{
    uint8_t bytes[kValueSize];
    if (frame == 0 || message.FrameSize(frame) != kValueSize || !message.CopyFrame(frame, bytes, sizeof bytes))
        return false;
    *value = MqGetLe<int16_t>(bytes);
    return true;
}

bool MqLoudnessData::ReadValues(const MqMessage& message, size_t count, int16_t* out)
{
    // Every size is checked before the first value is written, so a frame of the wrong size leaves
    // out untouched.
    for (size_t i = 1; i <= count; ++i)
        if (message.FrameSize(i) != kValueSize)
            return false;
    for (size_t i = 0; i < count; ++i)
        if (!ReadValue(message, i + 1, out + i))
            return false;
    return true;
}
