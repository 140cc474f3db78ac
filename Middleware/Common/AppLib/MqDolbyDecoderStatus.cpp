/*
 * Converts a decoder status between DecoderStatus_t and a fixed little-endian layout: two 16-byte
 * texts, single bytes at 32, 33 and 44, and 32-bit numbers at 36, 40, 48 and 52. Decoding and
 * encoding each spell out these offsets, so a change to one needs the same change in the other.
 */
#include "MqDolbyDecoderStatus.h"

#include "MqLittleEndian.h"

#include <cstring>

namespace {

void ReadText(const uint8_t* p, char (&text)[16])
{
    memcpy(text, p, sizeof text);
    // A frame may fill all 16 bytes; giving up the last one keeps at most 15 characters and
    // ensures an end.
    text[sizeof text - 1] = '\0';
}

void WriteText(uint8_t* p, const char (&text)[16])
{
    // Stops at 16 for an unterminated array, and leaves out whatever follows the terminator.
    const size_t length = strnlen(text, sizeof text);
    memset(p, 0, sizeof text);
    memcpy(p, text, length);
}

int32_t ReadInt32(const uint8_t* p)
{
    return MqGetLe<int32_t>(p);
}

} // namespace

DecoderStatus_t InitialDecoderStatus()
{
    DecoderStatus_t status{};
    strcpy(status.DecoderState, mqdecoderstatus::kStateUnknown);
    strcpy(status.Codec, mqdecoderstatus::kCodecUnknown);
    status.CodecMode = mqdecoderstatus::kCodecModeNone;
    status.Changed = 1;
    return status;
}

bool DecodeDecoderStatus(const void* frame, size_t size, DecoderStatus_t* status)
{
    // A longer frame is accepted and its tail ignored.
    if (frame == nullptr || status == nullptr || size < kDecoderStatusSize)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(frame);
    DecoderStatus_t s{};
    ReadText(p + 0, s.DecoderState);
    ReadText(p + 16, s.Codec);
    s.NumPrograms = p[32];
    s.IsDdPlus = p[33];
    s.CodecMode = ReadInt32(p + 36);
    s.CurrentProgram = ReadInt32(p + 40);
    s.Changed = p[44];
    s.Acmod = ReadInt32(p + 48);
    s.ProgramConfig = ReadInt32(p + 52);
    *status = s;
    return true;
}

void EncodeDecoderStatus(const DecoderStatus_t& status, uint8_t (&bytes)[kDecoderStatusSize])
{
    // The gaps (34, 35, 45 to 47) go out as zero.
    memset(bytes, 0, sizeof bytes);
    WriteText(bytes + 0, status.DecoderState);
    WriteText(bytes + 16, status.Codec);
    bytes[32] = status.NumPrograms;
    bytes[33] = status.IsDdPlus;
    MqPutLe<uint32_t>(bytes + 36, static_cast<uint32_t>(status.CodecMode));
    MqPutLe<uint32_t>(bytes + 40, static_cast<uint32_t>(status.CurrentProgram));
    bytes[44] = status.Changed;
    MqPutLe<uint32_t>(bytes + 48, static_cast<uint32_t>(status.Acmod));
    MqPutLe<uint32_t>(bytes + 52, static_cast<uint32_t>(status.ProgramConfig));
}
