#include "DolbyMetadataEncoder.h"

namespace dolbyproducers {

namespace {

constexpr size_t kDigitalWords = 25;
constexpr size_t kRecordWords = 55;
constexpr size_t kFirstRecord = 9;

void PutRecord(std::vector<int32_t>& w, size_t start, const ProgramFields& p)
{
    const std::pair<size_t, int32_t> fields[] = {
        {2, p.programId},  {3, p.dataRate},         {4, p.bsmod},       {5, p.acmod},
        {6, p.cmixlev},    {7, p.surmixlev},        {8, p.dsurmod},     {9, p.lfeon},
        {10, p.dialnorm},  {14, p.mixLevel},        {15, p.roomType},   {16, p.copyright},
        {17, p.originalBitstream}, {25, p.dsurexmod}, {27, p.adConverter}, {30, p.dcFilter},
        {31, p.bandwidthLpf}, {32, p.lfeChannel},   {33, p.phaseShift}, {34, p.surround3db},
        {36, p.rfComprWord}, {37, p.rfProfile},     {39, p.lineComprWord}, {40, p.lineProfile},
    };
    for (const auto& [k, value] : fields)
        w[start + k] = value;
}

} // namespace

std::string FrameOf(const std::vector<int32_t>& words)
{
    std::string frame;
    frame.reserve(words.size() * 4);
    for (int32_t word : words) {
        const uint32_t u = static_cast<uint32_t>(word);
        for (int shift = 0; shift < 32; shift += 8)
            frame.push_back(static_cast<char>((u >> shift) & 0xFFu));
    }
    return frame;
}

std::vector<int32_t> WordsOf(const std::string& frame)
{
    std::vector<int32_t> words;
    for (size_t i = 0; i + 4 <= frame.size(); i += 4) {
        uint32_t u = 0;
        for (size_t b = 0; b < 4; ++b)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(frame[i + b])) << (8 * b);
        words.push_back(static_cast<int32_t>(u));
    }
    return words;
}

std::string EncodeHeaderOnly(int32_t dataType, int32_t version)
{
    return FrameOf({version, dataType});
}

std::string EncodeDigital(int32_t dataType, const DigitalFields& f, int32_t version)
{
    std::vector<int32_t> w(kDigitalWords, kUnusedWordMarker);
    w[0] = version;
    w[1] = dataType;
    w[2] = f.dataRate;
    w[3] = f.programs;
    w[12] = f.strmtyp;
    w[15] = f.fscod;
    w[16] = f.fscod2;
    w[17] = f.numblkscod;
    w[18] = f.acmod;
    w[19] = f.lfeon;
    w[20] = f.bsid;
    w[22] = f.dialnorm;
    w[24] = f.bsmod;
    return FrameOf(w);
}

std::string EncodeDolbyE(const DolbyEFields& f, int32_t version)
{
    const int records = f.recordCount < 0 ? 0 : (f.recordCount > 8 ? 8 : f.recordCount);
    std::vector<int32_t> w(kFirstRecord + kRecordWords * static_cast<size_t>(records), kUnusedWordMarker);
    w[0] = version;
    w[1] = 28;
    w[2] = f.programConfig;
    w[3] = f.frameRate;
    w[4] = f.originalFrameRate;
    w[5] = f.subSegmentId;
    w[6] = f.programs;
    w[7] = f.currentProgram;
    for (int i = 0; i < records; ++i)
        PutRecord(w, kFirstRecord + kRecordWords * static_cast<size_t>(i), f.records[i]);
    return FrameOf(w);
}

} // namespace dolbyproducers
