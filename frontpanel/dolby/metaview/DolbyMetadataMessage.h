#pragma once
// The Dolby decoder's "DolbyMetadataEvent" message (frame 2) and its parser.
//
// The frame's layout (its words and their byte order) is MqDolbyMetadata.h.
// The parser works from the size of the frame as received, and nothing
// outside it is read. A frame longer than its layout needs (a decoder that
// pads its record) is read as far as the layout goes; the words after it are
// ignored. The only upper bound is the subscriber socket's size limit, which
// no frame that arrives can pass.
//
// Dolby E carries at most eight programmes (its largest configuration is
// 8x1) and the message has room for eight program records. A programme
// count above eight is taken as eight: the display offers the programmes
// whose records the message can hold, and a current programme beyond them
// shows record 0, as any current programme outside 1..8 does.

#include "MqDolbyMetadata.h"
#include "MqSock.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace metaview {

constexpr int32_t kDolbyMetadataVersion = mqdolbymetadata::kVersion;
constexpr int kDolbyERecords = mqdolbymetadata::kRecords;
// The longest frame taken: the frame limit of the decoder's connection.
constexpr size_t kDolbyMetadataMaxBytes = static_cast<size_t>(kMqDolbyDecoderLimits.maxFrame);

enum class eDolbyStream {
    Pcm,
    DolbyDigital,
    DolbyDigitalPlus,
    DolbyE,
};

// The body of a Dolby Digital or Dolby Digital Plus message (the AC-3 /
// E-AC-3 field names).
struct DolbyDigitalBody_t
{
    int32_t DataRateKbps;
    int32_t NumPrograms;
    int32_t StreamType; // strmtyp
    int32_t Fscod;
    int32_t Fscod2;
    int32_t NumBlksCod;
    int32_t Acmod;
    int32_t Lfeon;
    int32_t Bsid;
    int32_t Dialnorm;
    int32_t Bsmod;
};

// The fields of one Dolby E program record this system uses.
struct DolbyEProgram_t
{
    int32_t ProgramId;
    int32_t DataRateKbps;
    int32_t Bsmod;
    int32_t Acmod;
    int32_t CentreMixLevel;    // cmixlvl
    int32_t SurroundMixLevel;  // surmixlvl
    int32_t Dsurmod;
    int32_t Lfeon;
    int32_t Dialnorm;
    int32_t MixLevelDbSpl;
    int32_t RoomType;
    int32_t Copyright;         // 1 = protected
    int32_t OriginalBitstream; // 1 = yes
    int32_t Dsurexmod;
    int32_t AdConverterType;   // 0 = standard
    int32_t DcFilter;
    int32_t BandwidthLpf;
    int32_t LfeChannel;
    int32_t SurroundPhaseShift;
    int32_t Surround3dbAtten;
    int32_t RfComprWord;
    int32_t RfComprProfile;
    int32_t LineComprWord;
    int32_t LineComprProfile;
};

// The Dolby E parameter block and the program record read.
struct DolbyEBody_t
{
    int32_t ProgramConfig;         // 0..23
    int32_t FrameRateCode;         // 0..5
    int32_t OriginalFrameRateCode; // 0..5
    int32_t SubSegmentId;          // 1: extended program fields present
    int32_t NumPrograms;           // taken as at most 8
    int32_t CurrentProgram;        // 1-based
    int RecordIndex;               // the record read: CurrentProgram - 1, or 0
    DolbyEProgram_t Program;
};

// One accepted message. Only the body of its stream kind is filled; the
// other is zero.
struct DolbyMetadata_t
{
    int32_t DataType; // as received
    eDolbyStream Stream;
    DolbyDigitalBody_t Digital;
    DolbyEBody_t DolbyE;
};

// Why a message was refused.
enum class eMetadataRefusal {
    Version,      // not kDolbyMetadataVersion
    Truncated,    // shorter than its layout needs
    Oversized,    // longer than the subscriber socket takes
    Inconsistent, // not whole words, or a negative Dolby E program count
};

struct MetadataRefusal_t
{
    eMetadataRefusal Reason;
    int32_t Version;  // the version word when the message holds it, else 0
    size_t SizeBytes; // the frame's size
};

// The record of one frame, or nothing (with the reason in *refusal when it
// is given). Every word is read only after the frame was found to hold it.
std::optional<DolbyMetadata_t> ParseDolbyMetadataMessage(const uint8_t* bytes, size_t size,
                                                         MetadataRefusal_t* refusal = nullptr);

// The program record a Dolby E message selects: current program 1..8 gives
// record current - 1, any other value record 0.
int DolbyERecordIndex(int32_t currentProgram);

} // namespace metaview
