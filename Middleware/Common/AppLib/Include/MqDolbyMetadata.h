#pragma once
// The Dolby decoder's metadata: "DolbyMetadataEvent" (kTopicDolbyMetadataEvent,
// on kDlbMetadataPub and TCP kDolbyMetadataPort). The decoder writes it (the
// unit's stand-in: tools/unit's dolby-decoder, through the Dolby producers);
// Metaview reads it (metaview::ParseDolbyMetadataMessage).
//
// After the topic comes one frame: a record of signed 32-bit little-endian
// words (MqLittleEndian.h); message word n lies at byte 4 n. Word 0 is the
// protocol version (kVersion), word 1 the data type as the SMPTE ST 338
// data_type code: kDolbyDigital, kDolbyDigitalPlus, kDolbyE; any other code
// is PCM.
//   Dolby Digital / Dolby Digital Plus: kDigitalWords words (words 2..24).
//   Dolby E: a parameter block from word 2 (words 2..8), then kRecords
//   program records of kRecordWords words from word kFirstRecordWord;
//   record i starts at RecordStart(i).
// The message carries no length field: a reader works from the size of the
// frame as received and never reads a word the frame does not hold.
//
// Two kinds of word number are kept apart by type: MsgWord counts from the
// start of the message, RecordWord from the start of a Dolby E program
// record (record word k of record i is message word RecordStart(i) + k).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mqdolbymetadata {

constexpr int32_t kVersion = 3;
constexpr int32_t kDolbyDigital = 1;
constexpr int32_t kDolbyDigitalPlus = 16;
constexpr int32_t kDolbyE = 28;

constexpr size_t kWordSize = sizeof(int32_t);
constexpr size_t kHeaderWords = 2;
constexpr size_t kDigitalWords = 25;
constexpr size_t kFirstRecordWord = 9; // also the words of the Dolby E parameter block and header
constexpr size_t kRecordWords = 55;
constexpr int kRecords = 8;

// A word number counted from the start of the message.
struct MsgWord
{
    size_t n;
};

// A word number counted from the start of a Dolby E program record.
struct RecordWord
{
    size_t k;
};

// Message word at which Dolby E program record `index` starts.
constexpr MsgWord RecordStart(int index)
{
    return MsgWord{kFirstRecordWord + static_cast<size_t>(index) * kRecordWords};
}
constexpr MsgWord InRecord(MsgWord start, RecordWord word)
{
    return MsgWord{start.n + word.k};
}

// The header.
constexpr MsgWord kVersionWord{0};
constexpr MsgWord kDataTypeWord{1};

// Dolby Digital and Dolby Digital Plus (the AC-3 / E-AC-3 field names).
constexpr MsgWord kDdDataRate{2};
constexpr MsgWord kDdNumPrograms{3};
constexpr MsgWord kDdStreamType{12};
constexpr MsgWord kDdFscod{15};
constexpr MsgWord kDdFscod2{16};
constexpr MsgWord kDdNumBlksCod{17};
constexpr MsgWord kDdAcmod{18};
constexpr MsgWord kDdLfeon{19};
constexpr MsgWord kDdBsid{20};
constexpr MsgWord kDdDialnorm{22};
constexpr MsgWord kDdBsmod{24};

// The Dolby E parameter block.
constexpr MsgWord kDeProgramConfig{2};
constexpr MsgWord kDeFrameRate{3};
constexpr MsgWord kDeOriginalFrameRate{4};
constexpr MsgWord kDeSubSegmentId{5};
constexpr MsgWord kDeNumPrograms{6};
constexpr MsgWord kDeCurrentProgram{7}; // 1-based

// The words of a Dolby E program record that this system uses.
constexpr RecordWord kRecProgramId{2};
constexpr RecordWord kRecDataRate{3};
constexpr RecordWord kRecBsmod{4};
constexpr RecordWord kRecAcmod{5};
constexpr RecordWord kRecCmixlev{6};
constexpr RecordWord kRecSurmixlev{7};
constexpr RecordWord kRecDsurmod{8};
constexpr RecordWord kRecLfeon{9};
constexpr RecordWord kRecDialnorm{10};
constexpr RecordWord kRecMixLevel{14};
constexpr RecordWord kRecRoomType{15};
constexpr RecordWord kRecCopyright{16};
constexpr RecordWord kRecOriginalBitstream{17};
constexpr RecordWord kRecDsurexmod{25};
constexpr RecordWord kRecAdConverter{27};
constexpr RecordWord kRecDcFilter{30};
constexpr RecordWord kRecBandwidthLpf{31};
constexpr RecordWord kRecLfeChannel{32};
constexpr RecordWord kRecPhaseShift{33};
constexpr RecordWord kRecSurround3db{34};
constexpr RecordWord kRecRfComprWord{36};
constexpr RecordWord kRecRfComprProfile{37};
constexpr RecordWord kRecLineComprWord{39};
constexpr RecordWord kRecLineComprProfile{40};

// The whole words a frame of `size` bytes holds.
constexpr size_t WordsIn(size_t size)
{
    return size / kWordSize;
}

// Word `word` of a frame of `size` bytes; 0 for a word the frame does not
// hold (a reader asks WordsIn first).
int32_t ReadWord(const uint8_t* frame, size_t size, MsgWord word);

// The frame of `words`, and the whole words of a frame (for writers and
// tests that edit a message word by word).
std::string FrameOf(const std::vector<int32_t>& words);
std::vector<int32_t> WordsOf(const std::string& frame);

} // namespace mqdolbymetadata
