#include "DolbyMetadataMessage.h"

#include "MqLittleEndian.h"

#include <algorithm>

namespace metaview {

namespace {

// Message words of the header and the bodies.
constexpr cMsgWord kVersion{0};
constexpr cMsgWord kDataType{1};

constexpr cMsgWord kDdDataRate{2};
constexpr cMsgWord kDdNumPrograms{3};
constexpr cMsgWord kDdStreamType{12};
constexpr cMsgWord kDdFscod{15};
constexpr cMsgWord kDdFscod2{16};
constexpr cMsgWord kDdNumBlksCod{17};
constexpr cMsgWord kDdAcmod{18};
constexpr cMsgWord kDdLfeon{19};
constexpr cMsgWord kDdBsid{20};
constexpr cMsgWord kDdDialnorm{22};
constexpr cMsgWord kDdBsmod{24};

constexpr cMsgWord kDeProgramConfig{2};
constexpr cMsgWord kDeFrameRate{3};
constexpr cMsgWord kDeOriginalFrameRate{4};
constexpr cMsgWord kDeSubSegmentId{5};
constexpr cMsgWord kDeNumPrograms{6};
constexpr cMsgWord kDeCurrentProgram{7};

// Words of a Dolby E program record.
constexpr cRecordWord kRecProgramId{2};
constexpr cRecordWord kRecDataRate{3};
constexpr cRecordWord kRecBsmod{4};
constexpr cRecordWord kRecAcmod{5};
constexpr cRecordWord kRecCmixlev{6};
constexpr cRecordWord kRecSurmixlev{7};
constexpr cRecordWord kRecDsurmod{8};
constexpr cRecordWord kRecLfeon{9};
constexpr cRecordWord kRecDialnorm{10};
constexpr cRecordWord kRecMixLevel{14};
constexpr cRecordWord kRecRoomType{15};
constexpr cRecordWord kRecCopyright{16};
constexpr cRecordWord kRecOriginalBitstream{17};
constexpr cRecordWord kRecDsurexmod{25};
constexpr cRecordWord kRecAdConverter{27};
constexpr cRecordWord kRecDcFilter{30};
constexpr cRecordWord kRecBandwidthLpf{31};
constexpr cRecordWord kRecLfeChannel{32};
constexpr cRecordWord kRecPhaseShift{33};
constexpr cRecordWord kRecSurround3db{34};
constexpr cRecordWord kRecRfComprWord{36};
constexpr cRecordWord kRecRfComprProfile{37};
constexpr cRecordWord kRecLineComprWord{39};
constexpr cRecordWord kRecLineComprProfile{40};

constexpr size_t kDolbyEBlockWords = kDolbyEFirstRecordWord; // words 0..8
constexpr size_t kHeaderWords = 2;

// The frame as words. Holds() is asked before any At(); At() of a word the
// frame does not hold is a programming error and reads as 0.
class cWordView
{
public:
    cWordView(const uint8_t* bytes, size_t size) : mpBytes(bytes), muWords(size / kDolbyMetadataWordBytes) {}

    size_t Words() const { return muWords; }
    bool Holds(size_t wordCount) const { return wordCount <= muWords; }

    int32_t At(cMsgWord word) const
    {
        if (word.n >= muWords)
            return 0;
        return MqGetLe<int32_t>(mpBytes + word.n * kDolbyMetadataWordBytes);
    }

private:
    const uint8_t* mpBytes;
    size_t muWords;
};

// One Dolby E program record inside the frame.
class cRecordView
{
public:
    cRecordView(const cWordView& words, cMsgWord start) : mWords(words), mStart(start) {}

    int32_t At(cRecordWord word) const { return mWords.At(cMsgWord{mStart.n + word.k}); }

private:
    const cWordView& mWords;
    cMsgWord mStart;
};

std::optional<DolbyMetadata_t> Refuse(MetadataRefusal_t* refusal, eMetadataRefusal reason,
                                      const cWordView& words, size_t size)
{
    if (refusal != nullptr)
        *refusal = MetadataRefusal_t{reason, words.Holds(1) ? words.At(kVersion) : 0, size};
    return std::nullopt;
}

DolbyDigitalBody_t ReadDigital(const cWordView& w)
{
    DolbyDigitalBody_t d{};
    d.DataRateKbps = w.At(kDdDataRate);
    d.NumPrograms = w.At(kDdNumPrograms);
    d.StreamType = w.At(kDdStreamType);
    d.Fscod = w.At(kDdFscod);
    d.Fscod2 = w.At(kDdFscod2);
    d.NumBlksCod = w.At(kDdNumBlksCod);
    d.Acmod = w.At(kDdAcmod);
    d.Lfeon = w.At(kDdLfeon);
    d.Bsid = w.At(kDdBsid);
    d.Dialnorm = w.At(kDdDialnorm);
    d.Bsmod = w.At(kDdBsmod);
    return d;
}

DolbyEProgram_t ReadProgram(const cRecordView& r)
{
    DolbyEProgram_t p{};
    p.ProgramId = r.At(kRecProgramId);
    p.DataRateKbps = r.At(kRecDataRate);
    p.Bsmod = r.At(kRecBsmod);
    p.Acmod = r.At(kRecAcmod);
    p.CentreMixLevel = r.At(kRecCmixlev);
    p.SurroundMixLevel = r.At(kRecSurmixlev);
    p.Dsurmod = r.At(kRecDsurmod);
    p.Lfeon = r.At(kRecLfeon);
    p.Dialnorm = r.At(kRecDialnorm);
    p.MixLevelDbSpl = r.At(kRecMixLevel);
    p.RoomType = r.At(kRecRoomType);
    p.Copyright = r.At(kRecCopyright);
    p.OriginalBitstream = r.At(kRecOriginalBitstream);
    p.Dsurexmod = r.At(kRecDsurexmod);
    p.AdConverterType = r.At(kRecAdConverter);
    p.DcFilter = r.At(kRecDcFilter);
    p.BandwidthLpf = r.At(kRecBandwidthLpf);
    p.LfeChannel = r.At(kRecLfeChannel);
    p.SurroundPhaseShift = r.At(kRecPhaseShift);
    p.Surround3dbAtten = r.At(kRecSurround3db);
    p.RfComprWord = r.At(kRecRfComprWord);
    p.RfComprProfile = r.At(kRecRfComprProfile);
    p.LineComprWord = r.At(kRecLineComprWord);
    p.LineComprProfile = r.At(kRecLineComprProfile);
    return p;
}

// The Dolby E body, or the reason it cannot be read.
std::optional<DolbyEBody_t> ReadDolbyE(const cWordView& w, eMetadataRefusal* reason)
{
    if (!w.Holds(kDolbyEBlockWords)) {
        *reason = eMetadataRefusal::Truncated;
        return std::nullopt;
    }
    DolbyEBody_t e{};
    e.ProgramConfig = w.At(kDeProgramConfig);
    e.FrameRateCode = w.At(kDeFrameRate);
    e.OriginalFrameRateCode = w.At(kDeOriginalFrameRate);
    e.SubSegmentId = w.At(kDeSubSegmentId);
    e.NumPrograms = w.At(kDeNumPrograms);
    e.CurrentProgram = w.At(kDeCurrentProgram);
    if (e.NumPrograms < 0) {
        *reason = eMetadataRefusal::Inconsistent;
        return std::nullopt;
    }
    // The programmes the message holds records for (see the header).
    e.NumPrograms = std::min<int32_t>(e.NumPrograms, kDolbyERecords);
    e.RecordIndex = DolbyERecordIndex(e.CurrentProgram);
    const cMsgWord start = DolbyERecordStart(e.RecordIndex);
    if (!w.Holds(start.n + kDolbyERecordWords)) {
        *reason = eMetadataRefusal::Truncated;
        return std::nullopt;
    }
    e.Program = ReadProgram(cRecordView(w, start));
    return e;
}

eDolbyStream StreamOf(int32_t dataType)
{
    switch (dataType) {
    case kDataTypeDolbyDigital:
        return eDolbyStream::DolbyDigital;
    case kDataTypeDolbyDigitalPlus:
        return eDolbyStream::DolbyDigitalPlus;
    case kDataTypeDolbyE:
        return eDolbyStream::DolbyE;
    default:
        return eDolbyStream::Pcm;
    }
}

} // namespace

int DolbyERecordIndex(int32_t currentProgram)
{
    return currentProgram >= 1 && currentProgram <= kDolbyERecords ? currentProgram - 1 : 0;
}

std::optional<DolbyMetadata_t> ParseDolbyMetadataMessage(const uint8_t* bytes, size_t size,
                                                         MetadataRefusal_t* refusal)
{
    if (bytes == nullptr)
        size = 0;
    const cWordView words(bytes, size);
    if (size % kDolbyMetadataWordBytes != 0)
        return Refuse(refusal, eMetadataRefusal::Inconsistent, words, size);
    if (!words.Holds(kHeaderWords))
        return Refuse(refusal, eMetadataRefusal::Truncated, words, size);
    if (size > kDolbyMetadataMaxBytes)
        return Refuse(refusal, eMetadataRefusal::Oversized, words, size);
    if (words.At(kVersion) != kDolbyMetadataVersion)
        return Refuse(refusal, eMetadataRefusal::Version, words, size);

    DolbyMetadata_t m{};
    m.DataType = words.At(kDataType);
    m.Stream = StreamOf(m.DataType);
    switch (m.Stream) {
    case eDolbyStream::DolbyDigital:
    case eDolbyStream::DolbyDigitalPlus:
        if (!words.Holds(kDolbyDigitalWords))
            return Refuse(refusal, eMetadataRefusal::Truncated, words, size);
        m.Digital = ReadDigital(words);
        break;
    case eDolbyStream::DolbyE: {
        eMetadataRefusal reason = eMetadataRefusal::Truncated;
        const std::optional<DolbyEBody_t> body = ReadDolbyE(words, &reason);
        if (!body)
            return Refuse(refusal, reason, words, size);
        m.DolbyE = *body;
        break;
    }
    case eDolbyStream::Pcm:
        break;
    }
    return m;
}

} // namespace metaview
