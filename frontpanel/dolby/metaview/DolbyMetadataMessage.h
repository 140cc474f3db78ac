#pragma once
// The Dolby decoder's "DolbyMetadataEvent" message (frame 2) and its parser.
//
// The frame is a record of signed 32-bit little-endian words; message word n
// lies at byte 4 n. Word 0 is the protocol version (only 3 is accepted),
// word 1 the data type as the SMPTE ST 338 data_type code: 1 Dolby Digital,
// 16 Dolby Digital Plus, 28 Dolby E; any other code is PCM.
//   Dolby Digital / Dolby Digital Plus: at least 25 words (words 2..24).
//   Dolby E: a parameter block from word 2 (words 2..8), then eight program
//   records of 55 words from word 9; record i starts at word 9 + 55 i, and
//   only the record of the current program (word 7, 1..8; record 0
//   otherwise) is read, so the frame must reach that record's end.
// The message carries no length field: the parser works from the size of the
// frame as received, and nothing outside it is read. A frame longer than its
// layout needs (a decoder that pads its record) is read as far as the
// layout goes; the words after it are ignored. The only upper bound is the
// subscriber socket's size limit, which no frame that arrives can pass.
//
// Dolby E carries at most eight programmes (its largest configuration is
// 8x1) and the message has room for eight program records. A programme
// count above eight is taken as eight: the display offers the programmes
// whose records the message can hold, and a current programme beyond them
// shows record 0, as any current programme outside 1..8 does.
//
// Two kinds of word number are kept apart by type: cMsgWord counts from the
// start of the message, cRecordWord from the start of a Dolby E program
// record (record word k of record i is message word 9 + 55 i + k).

#include "MqSock.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace metaview {

constexpr int32_t kDolbyMetadataVersion = 3;
constexpr int32_t kDataTypeDolbyDigital = 1;
constexpr int32_t kDataTypeDolbyDigitalPlus = 16;
constexpr int32_t kDataTypeDolbyE = 28;

constexpr size_t kDolbyMetadataWordBytes = 4;
constexpr size_t kDolbyDigitalWords = 25;
constexpr size_t kDolbyEFirstRecordWord = 9;
constexpr size_t kDolbyERecordWords = 55;
constexpr int kDolbyERecords = 8;
// The longest frame taken: the frame limit of the decoder's connection.
constexpr size_t kDolbyMetadataMaxBytes = static_cast<size_t>(kMqDolbyDecoderLimits.maxFrame);

// A word number counted from the start of the message.
struct cMsgWord
{
    size_t n;
};

// A word number counted from the start of a Dolby E program record.
struct cRecordWord
{
    size_t k;
};

// Message word at which Dolby E program record `index` starts.
constexpr cMsgWord DolbyERecordStart(int index)
{
    return cMsgWord{kDolbyEFirstRecordWord + static_cast<size_t>(index) * kDolbyERecordWords};
}

enum class eDolbyStream {
    Pcm,
    DolbyDigital,
    DolbyDigitalPlus,
    DolbyE,
};

// Words 2..24 of a Dolby Digital or Dolby Digital Plus message (the AC-3 /
// E-AC-3 field names).
struct DolbyDigitalBody_t
{
    int32_t DataRateKbps; // word 2
    int32_t NumPrograms;  // word 3
    int32_t StreamType;   // word 12, strmtyp
    int32_t Fscod;        // word 15
    int32_t Fscod2;       // word 16
    int32_t NumBlksCod;   // word 17
    int32_t Acmod;        // word 18
    int32_t Lfeon;        // word 19
    int32_t Bsid;         // word 20
    int32_t Dialnorm;     // word 22
    int32_t Bsmod;        // word 24
};

// The fields of one Dolby E program record this system uses.
struct DolbyEProgram_t
{
    int32_t ProgramId;         // record word 2
    int32_t DataRateKbps;      // 3
    int32_t Bsmod;             // 4
    int32_t Acmod;             // 5
    int32_t CentreMixLevel;    // 6, cmixlvl
    int32_t SurroundMixLevel;  // 7, surmixlvl
    int32_t Dsurmod;           // 8
    int32_t Lfeon;             // 9
    int32_t Dialnorm;          // 10
    int32_t MixLevelDbSpl;     // 14
    int32_t RoomType;          // 15
    int32_t Copyright;         // 16, 1 = protected
    int32_t OriginalBitstream; // 17, 1 = yes
    int32_t Dsurexmod;         // 25
    int32_t AdConverterType;   // 27, 0 = standard
    int32_t DcFilter;          // 30
    int32_t BandwidthLpf;      // 31
    int32_t LfeChannel;        // 32
    int32_t SurroundPhaseShift; // 33
    int32_t Surround3dbAtten;  // 34
    int32_t RfComprWord;       // 36
    int32_t RfComprProfile;    // 37
    int32_t LineComprWord;     // 39
    int32_t LineComprProfile;  // 40
};

// The Dolby E parameter block (words 2..7) and the program record read.
struct DolbyEBody_t
{
    int32_t ProgramConfig;         // word 2, 0..23
    int32_t FrameRateCode;         // word 3, 0..5
    int32_t OriginalFrameRateCode; // word 4, 0..5
    int32_t SubSegmentId;          // word 5; 1: extended program fields present
    int32_t NumPrograms;           // word 6, taken as at most 8
    int32_t CurrentProgram;        // word 7, 1-based
    int RecordIndex;               // the record read: CurrentProgram - 1, or 0
    DolbyEProgram_t Program;
};

// One accepted message. Only the body of its stream kind is filled; the
// other is zero.
struct DolbyMetadata_t
{
    int32_t DataType; // word 1 as received
    eDolbyStream Stream;
    DolbyDigitalBody_t Digital;
    DolbyEBody_t DolbyE;
};

// Why a message was refused.
enum class eMetadataRefusal {
    Version,      // word 0 is not 3
    Truncated,    // shorter than its layout needs
    Oversized,    // longer than the subscriber socket takes
    Inconsistent, // not whole words, or a negative Dolby E program count
};

struct MetadataRefusal_t
{
    eMetadataRefusal Reason;
    int32_t Version;  // word 0 when the message holds it, else 0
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
