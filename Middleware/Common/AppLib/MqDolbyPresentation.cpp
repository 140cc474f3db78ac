/*
 * Turns single 32-bit integers and floats into little-endian frames of kNumberSize bytes and back.
 * The readers take a bare pointer, so the caller must have checked that four bytes are there.
 */
#include "MqDolbyPresentation.h"

#include "MqLittleEndian.h"

#include <cstring>

static_assert(sizeof(float) == MqDolbyPresentation::kNumberSize, "a float travels as its 4 bytes");

int32_t MqDolbyPresentation::ReadNumber(const uint8_t* in)
{
    return MqGetLe<int32_t>(in);
}

float MqDolbyPresentation::ReadFloat(const uint8_t* in)
{
    const uint32_t bits = MqGetLe<uint32_t>(in);
    float value = 0;
    // Moves the bits without a numeric conversion: 0x3F800000 becomes 1.0f, not 1065353216.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string MqDolbyPresentation::NumberFrame(int32_t value)
{
    std::string frame(kNumberSize, '\0');
    MqPutLe(reinterpret_cast<uint8_t*>(&frame[0]), value);
    return frame;
}

std::string MqDolbyPresentation::FloatFrame(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string frame(kNumberSize, '\0');
    MqPutLe(reinterpret_cast<uint8_t*>(&frame[0]), bits);
    return frame;
}
