#pragma once
// The Dolby decoder status record the front-panel programs pass on raw as the
// second frame of "DolbyDecoderStatus" (kTopicDolbyDecoderStatus): Metaview
// and Codecview write it (cJsonPublishFpAppSettings::PublishKespDecoderStatus),
// the menu and the Dolby displays read it. Its wire form is 56 bytes,
// little-endian (MqLittleEndian.h), on every target:
//
//   offset  size  field
//        0    16  DecoderState    NUL-padded text, a kState word
//       16    16  Codec           NUL-padded text, a kCodec word
//       32     1  NumPrograms
//       33     1  IsDdPlus        0/1
//       34     2  padding         zero
//       36     4  CodecMode       int32, a kCodecMode code
//       40     4  CurrentProgram  int32
//       44     1  Changed         0/1
//       45     3  padding         zero
//       48     4  Acmod           int32
//       52     4  ProgramConfig   int32
//
// The struct below has exactly that layout (the padding is explicit), but it
// is never copied to or from a frame as memory: DecodeDecoderStatus and
// EncodeDecoderStatus convert field by field.

#include <cstddef>
#include <cstdint>

namespace mqdecoderstatus {

// DecoderState: before the first decoder message, and from it on.
constexpr const char* kStateUnknown = "Unknown";
constexpr const char* kStateDecoding = "Decoding";

// Codec: the stream's codec as a word.
constexpr const char* kCodecUnknown = "Unknown"; // before the first decoder message
constexpr const char* kCodecDolbyDigitalPlus = "DPlus";
constexpr const char* kCodecDolbyDigital = "D";
constexpr const char* kCodecDolbyE = "E";
constexpr const char* kCodecPcm = "PCM";

// CodecMode: the same as a code. A reader takes any other code as PCM.
constexpr int32_t kCodecModePcm = 0;
constexpr int32_t kCodecModeDolbyE = 1;
constexpr int32_t kCodecModeDolbyDigital = 2;
constexpr int32_t kCodecModeDolbyDigitalPlus = 4;
constexpr int32_t kCodecModeNone = 5; // before the first decoder message

} // namespace mqdecoderstatus

struct DecoderStatus_t
{
    char DecoderState[16];
    char Codec[16];
    uint8_t NumPrograms;
    uint8_t IsDdPlus;
    uint8_t Padding1[2];
    int32_t CodecMode;
    int32_t CurrentProgram;
    uint8_t Changed;
    uint8_t Padding2[3];
    int32_t Acmod;
    int32_t ProgramConfig;
};

constexpr size_t kDecoderStatusSize = 56;
static_assert(sizeof(DecoderStatus_t) == kDecoderStatusSize, "DecoderStatus_t is 56 bytes");
static_assert(offsetof(DecoderStatus_t, CodecMode) == 36 &&
                  offsetof(DecoderStatus_t, Changed) == 44 &&
                  offsetof(DecoderStatus_t, ProgramConfig) == 52,
              "DecoderStatus_t has the wire layout");

// The record before any decoder message: kStateUnknown, kCodecUnknown,
// kCodecModeNone, Changed 1, everything else zero.
DecoderStatus_t InitialDecoderStatus();

// Reads the first 56 bytes of a frame. False, with *status untouched, for a
// null pointer or a frame of fewer than 56 bytes. The texts are forced to end
// within their 16 bytes (a 16-character text loses its last character), so a
// reader can always use them as C texts.
[[nodiscard]] bool DecodeDecoderStatus(const void* frame, size_t size, DecoderStatus_t* status);

// Writes the 56 wire bytes of *status (padding zero, texts NUL-padded after
// their first NUL).
void EncodeDecoderStatus(const DecoderStatus_t& status, uint8_t (&bytes)[kDecoderStatusSize]);
