#pragma once
// A small producer of "DolbyMetadataEvent" frames in the message's form
// (MqDolbyMetadata.h): the header, the Dolby Digital and Dolby Digital Plus
// fields, or Dolby E's parameter block and program records. Words the form
// leaves open are filled with a marker value, so a reader that takes the
// wrong word shows it.

#include <cstdint>
#include <string>
#include <vector>

namespace dolbyproducers {

// Filler of the words nobody interprets.
constexpr int32_t kUnusedWordMarker = 0x5A5A5A5A;

struct DigitalFields
{
    int32_t dataRate = 448;
    int32_t programs = 1;
    int32_t strmtyp = 0;
    int32_t fscod = 0;
    int32_t fscod2 = 0;
    int32_t numblkscod = 3;
    int32_t acmod = 7;
    int32_t lfeon = 1;
    int32_t bsid = 16;
    int32_t dialnorm = 27;
    int32_t bsmod = 0;
};

struct ProgramFields
{
    int32_t programId = 0;
    int32_t dataRate = 384;
    int32_t bsmod = 0;
    int32_t acmod = 7;
    int32_t cmixlev = 0;
    int32_t surmixlev = 0;
    int32_t dsurmod = 0;
    int32_t lfeon = 1;
    int32_t dialnorm = 31;
    int32_t mixLevel = 80;
    int32_t roomType = 0;
    int32_t copyright = 0;
    int32_t originalBitstream = 1;
    int32_t dsurexmod = 0;
    int32_t adConverter = 0;
    int32_t dcFilter = 0;
    int32_t bandwidthLpf = 0;
    int32_t lfeChannel = 1;
    int32_t phaseShift = 0;
    int32_t surround3db = 0;
    int32_t rfComprWord = 1;
    int32_t rfProfile = 0;
    int32_t lineComprWord = 1;
    int32_t lineProfile = 0;
};

struct DolbyEFields
{
    int32_t programConfig = 0;
    int32_t frameRate = 3;
    int32_t originalFrameRate = 3;
    int32_t subSegmentId = 0;
    int32_t programs = 2;
    int32_t currentProgram = 1;
    ProgramFields records[8];
    int recordCount = 8; // records written; the frame ends after the last
};

// Whole frames (frame 2 of the message).
std::string EncodeDigital(int32_t dataType, const DigitalFields& fields, int32_t version = 3);
std::string EncodeDolbyE(const DolbyEFields& fields, int32_t version = 3);
// Header only, for PCM and other data types.
std::string EncodeHeaderOnly(int32_t dataType, int32_t version = 3);

// The words of a frame, for tests that edit a message word by word.
std::vector<int32_t> WordsOf(const std::string& frame);
std::string FrameOf(const std::vector<int32_t>& words);

} // namespace dolbyproducers
