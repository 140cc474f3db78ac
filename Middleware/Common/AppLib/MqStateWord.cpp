/*
 * Carries a 32-bit value as little-endian bytes in one message frame; reading accepts only a frame
 * of exactly kSize bytes.
 */
#include "MqStateWord.h"

#include "MqLittleEndian.h"

MqStateWord::MqStateWord(uint32_t value) : mFrame{mBytes, sizeof mBytes}
{
    MqPutLe(mBytes, value);
}

bool MqStateWord::Read(const MqMessage& message, uint32_t* value)
{
    uint8_t bytes[kSize];
    if (message.FrameSize(kValue) != kSize || !message.CopyFrame(kValue, bytes, sizeof bytes))
        return false;
    *value = MqGetLe<uint32_t>(bytes);
    return true;
}
