/*
 * Turns a received metadata frame into a typed record, or refuses it with a reason.
 * ParseDolbyMetadataMessage checks size and version, maps the data type to a stream kind and reads
 * only that kind's body. Words are reached through cWordView, and each reader relies on its caller
 * having asked Holds() for the full extent first. For Dolby E the record to read depends on the
 * current program, so the length is checked in two steps.
 */
#include "DolbyMetadataMessage.h"

#include <algorithm>

namespace metaview {

using namespace mqdolbymetadata;

namespace {

// The frame as words. Holds() is asked before any At(); At() of a word the
// frame does not hold is a programming error and reads as 0.
class cWordView
{
public:
    // Keeps the pointer without copying, so the frame must outlive the view.
    cWordView(const uint8_t* bytes, size_t size) : mpBytes(bytes), muSize(size) {}

    bool Holds(size_t wordCount) const { return wordCount <= WordsIn(muSize); }

    int32_t At(MsgWord word) const { return ReadWord(mpBytes, muSize, word); }

private:
    const uint8_t* mpBytes;
    size_t muSize;
};

// One Dolby E program record inside the frame.
class cRecordView
{
public:
    // Refers to the word view instead of copying it, so it must not outlive that view. It makes no
    // length check of its own.
    cRecordView(const cWordView& words, MsgWord start) : mWords(words), mStart(start) {}

    int32_t At(RecordWord word) const { return mWords.At(InRecord(mStart, word)); }

private:
    const cWordView& mWords;
    MsgWord mStart;
};

std::optional<DolbyMetadata_t> Refuse(MetadataRefusal_t* refusal, eMetadataRefusal reason,
                                      const cWordView& words, size_t size)
{
    // The version is read only if the frame holds a word, since a refusal can come before any
    // length check has passed; otherwise 0 is reported.
    if (refusal != nullptr)
        *refusal = MetadataRefusal_t{reason, words.Holds(1) ? words.At(kVersionWord) : 0, size};
    return std::nullopt;
}

// Precondition: the caller has found kDigitalWords words in the frame.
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
    // First step: everything up to the first record must be there before the parameter block is
    // read.
    if (!w.Holds(kFirstRecordWord)) {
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
    // Has to come before the limit below, which caps only large counts and would let a negative
    // one through. Zero is accepted.
    if (e.NumPrograms < 0) {
        *reason = eMetadataRefusal::Inconsistent;
        return std::nullopt;
    }
    // The programmes the message holds records for (see the header).
    e.NumPrograms = std::min<int32_t>(e.NumPrograms, kDolbyERecords);
    // Current program 3 selects record 2, while 0 or 9 falls back to record 0. The count does not
    // enter into it: program 5 of a stated 2 still reads record 4.
    e.RecordIndex = DolbyERecordIndex(e.CurrentProgram);
    const MsgWord start = RecordStart(e.RecordIndex);
    // Second step: the frame must reach the end of the selected record only. A frame that stops
    // after record 2 is accepted for current program 3 and refused for 4.
    if (!w.Holds(start.n + kRecordWords)) {
        *reason = eMetadataRefusal::Truncated;
        return std::nullopt;
    }
    e.Program = ReadProgram(cRecordView(w, start));
    return e;
}

eDolbyStream StreamOf(int32_t dataType)
{
    switch (dataType) {
    case kDolbyDigital:
        return eDolbyStream::DolbyDigital;
    case kDolbyDigitalPlus:
        return eDolbyStream::DolbyDigitalPlus;
    case kDolbyE:
        return eDolbyStream::DolbyE;
    // An unlisted data type is treated as PCM and not refused; DataType still carries the value
    // received.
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
    // A null pointer is handled as an empty frame, whatever size was given, and ends as Truncated
    // below.
    if (bytes == nullptr)
        size = 0;
    const cWordView words(bytes, size);
    // Part words are refused first, so a frame cut inside a word is reported as Inconsistent even
    // if it is also too short.
    if (size % kWordSize != 0)
        return Refuse(refusal, eMetadataRefusal::Inconsistent, words, size);
    if (!words.Holds(kHeaderWords))
        return Refuse(refusal, eMetadataRefusal::Truncated, words, size);
    if (size > kDolbyMetadataMaxBytes)
        return Refuse(refusal, eMetadataRefusal::Oversized, words, size);
    // The version is settled before any body word is read, because the layout used below belongs
    // to this version alone.
    if (words.At(kVersionWord) != kDolbyMetadataVersion)
        return Refuse(refusal, eMetadataRefusal::Version, words, size);

    // Zeroes both bodies, so the one that does not belong to the stream stays zero.
    DolbyMetadata_t m{};
    m.DataType = words.At(kDataTypeWord);
    m.Stream = StreamOf(m.DataType);
    switch (m.Stream) {
    case eDolbyStream::DolbyDigital:
    case eDolbyStream::DolbyDigitalPlus:
        if (!words.Holds(kDigitalWords))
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
    // PCM has no body to read, so the header alone makes a complete message.
    case eDolbyStream::Pcm:
        break;
    }
    return m;
}

} // namespace metaview
