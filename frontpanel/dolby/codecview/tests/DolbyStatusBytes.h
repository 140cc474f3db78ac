#pragma once
// Decoder status frames written byte by byte from the documented 56-byte
// wire form (texts at 0 and 16, programs at 32, Dolby Digital Plus flag at
// 33, codec mode at 36, current program at 40, changed at 44, acmod at 48,
// program configuration at 52; integers little-endian), so the tests do not
// lean on the encoder of the code under test.

#include "MqDolbyDecoderStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace cvtest {

struct StatusFields
{
    const char* state = "Decoding";
    const char* codec = "E";
    uint8_t programs = 0;
    uint8_t ddPlus = 0;
    int32_t codecMode = 1;
    int32_t currentProgram = 0;
    uint8_t changed = 0;
    int32_t acmod = 0;
    int32_t programConfig = 0;
};

inline void PutLe32(std::string& bytes, size_t at, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A Dolby E stream of that many programs in that program configuration.
inline StatusFields DolbyE(uint8_t programs, int32_t config)
{
    StatusFields f;
    f.codec = "E";
    f.codecMode = 1;
    f.programs = programs;
    f.programConfig = config;
    return f;
}

// A Dolby Digital stream of one program: its codec text and mode, its audio
// coding mode and the Dolby Digital Plus flag.
inline StatusFields DolbyDigital(const char* codec, int32_t mode, int32_t acmod, uint8_t ddPlus)
{
    StatusFields f;
    f.codec = codec;
    f.codecMode = mode;
    f.programs = 1;
    f.ddPlus = ddPlus;
    f.acmod = acmod;
    return f;
}

inline std::string StatusFrame(const StatusFields& f)
{
    std::string bytes(56, '\0');
    std::memcpy(&bytes[0], f.state, std::min<size_t>(std::strlen(f.state), 16));
    std::memcpy(&bytes[16], f.codec, std::min<size_t>(std::strlen(f.codec), 16));
    bytes[32] = static_cast<char>(f.programs);
    bytes[33] = static_cast<char>(f.ddPlus);
    PutLe32(bytes, 36, f.codecMode);
    PutLe32(bytes, 40, f.currentProgram);
    bytes[44] = static_cast<char>(f.changed);
    PutLe32(bytes, 48, f.acmod);
    PutLe32(bytes, 52, f.programConfig);
    return bytes;
}

// The record the front panels read from the frame; false when they refuse it.
inline bool Decoded(const StatusFields& f, DecoderStatus_t* status)
{
    const std::string bytes = StatusFrame(f);
    return DecodeDecoderStatus(bytes.data(), bytes.size(), status);
}

// The record the front panels read from the frame, which they must accept.
inline DecoderStatus_t Decode(const StatusFields& f)
{
    DecoderStatus_t status{};
    EXPECT_TRUE(Decoded(f, &status));
    return status;
}

} // namespace cvtest
