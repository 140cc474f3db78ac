/*
 * Builds the data frame of a metadata message as a list of 32-bit words and turns it into bytes.
 * The encoders first size the list for their form and fill it with the marker value, then
 * overwrite the words they know at the positions given by MqDolbyMetadata.h, so a word that is not
 * set stays recognisable. Values are written as given, without range checks, which lets tests send
 * odd ones.
 */
#include "DolbyMetadataEncoder.h"

#include "MqDolbyMetadata.h"

namespace dolbyproducers {

using namespace mqdolbymetadata;

namespace {

// The index is not checked, so the caller must have sized the list to reach past this word.
void Put(std::vector<int32_t>& w, MsgWord word, int32_t value)
{
    w[word.n] = value;
}

void PutRecord(std::vector<int32_t>& w, MsgWord start, const ProgramFields& p)
{
    // Positions here count from the start of a record; InRecord below moves them to the record's
    // place in the message, so one table serves all records.
    const std::pair<RecordWord, int32_t> fields[] = {
        {kRecProgramId, p.programId},
        {kRecDataRate, p.dataRate},
        {kRecBsmod, p.bsmod},
        {kRecAcmod, p.acmod},
        {kRecCmixlev, p.cmixlev},
        {kRecSurmixlev, p.surmixlev},
        {kRecDsurmod, p.dsurmod},
        {kRecLfeon, p.lfeon},
        {kRecDialnorm, p.dialnorm},
        {kRecMixLevel, p.mixLevel},
        {kRecRoomType, p.roomType},
        {kRecCopyright, p.copyright},
        {kRecOriginalBitstream, p.originalBitstream},
        {kRecDsurexmod, p.dsurexmod},
        {kRecAdConverter, p.adConverter},
        {kRecDcFilter, p.dcFilter},
        {kRecBandwidthLpf, p.bandwidthLpf},
        {kRecLfeChannel, p.lfeChannel},
        {kRecPhaseShift, p.phaseShift},
        {kRecSurround3db, p.surround3db},
        {kRecRfComprWord, p.rfComprWord},
        {kRecRfComprProfile, p.rfProfile},
        {kRecLineComprWord, p.lineComprWord},
        {kRecLineComprProfile, p.lineProfile},
    };
    for (const auto& [word, value] : fields)
        Put(w, InRecord(start, word), value);
}

} // namespace

std::string FrameOf(const std::vector<int32_t>& words)
{
    // The qualifier is needed: a plain FrameOf would find this function itself and recurse without
    // end.
    return mqdolbymetadata::FrameOf(words);
}

std::vector<int32_t> WordsOf(const std::string& frame)
{
    return mqdolbymetadata::WordsOf(frame);
}

std::string EncodeHeaderOnly(int32_t dataType, int32_t version)
{
    return FrameOf({version, dataType});
}

std::string EncodeDigital(int32_t dataType, const DigitalFields& f, int32_t version)
{
    std::vector<int32_t> w(kDigitalWords, kUnusedWordMarker);
    Put(w, kVersionWord, version);
    Put(w, kDataTypeWord, dataType);
    Put(w, kDdDataRate, f.dataRate);
    Put(w, kDdNumPrograms, f.programs);
    Put(w, kDdStreamType, f.strmtyp);
    Put(w, kDdFscod, f.fscod);
    Put(w, kDdFscod2, f.fscod2);
    Put(w, kDdNumBlksCod, f.numblkscod);
    Put(w, kDdAcmod, f.acmod);
    Put(w, kDdLfeon, f.lfeon);
    Put(w, kDdBsid, f.bsid);
    Put(w, kDdDialnorm, f.dialnorm);
    Put(w, kDdBsmod, f.bsmod);
    return FrameOf(w);
}

std::string EncodeDolbyE(const DolbyEFields& f, int32_t version)
{
    // Clamped because the count sizes the frame and indexes f.records: -1 gives 0 records, and
    // anything above kRecords gives kRecords.
    const int records = f.recordCount < 0 ? 0 : (f.recordCount > kRecords ? kRecords : f.recordCount);
    // The start of the record after the last one is also the frame's length in words. With 2
    // records the frame ends where the third would begin; with 0 only the part before the records
    // is left.
    std::vector<int32_t> w(RecordStart(records).n, kUnusedWordMarker);
    Put(w, kVersionWord, version);
    Put(w, kDataTypeWord, kDolbyE);
    Put(w, kDeProgramConfig, f.programConfig);
    Put(w, kDeFrameRate, f.frameRate);
    Put(w, kDeOriginalFrameRate, f.originalFrameRate);
    Put(w, kDeSubSegmentId, f.subSegmentId);
    // The announced number of programs does not depend on the records written: the defaults
    // announce 2 and carry 8 records.
    Put(w, kDeNumPrograms, f.programs);
    Put(w, kDeCurrentProgram, f.currentProgram);
    for (int i = 0; i < records; ++i)
        PutRecord(w, RecordStart(i), f.records[i]);
    return FrameOf(w);
}

} // namespace dolbyproducers
