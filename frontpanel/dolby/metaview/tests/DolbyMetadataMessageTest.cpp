// The metadata message parser against frames built by the test encoder from
// the message description: every field of each data type comes back from
// its word, the program record of the current Dolby E program is the one
// read, padded frames are read as far as their layout goes, and truncated,
// oversized and inconsistent frames are refused without a read past their
// end (the sanitizers watch the copies made exactly as long as the frame).

#include "metaview/DolbyMetadataMessage.h"

#include "DolbyMetadataEncoder.h"

#include "MqSock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

using namespace metaview;
using namespace dolbyproducers;

namespace {

// The frame in a buffer of exactly its size, so a read past the end is an
// address-sanitizer error rather than a read of the string's spare room.
std::optional<DolbyMetadata_t> Parse(const std::string& frame, MetadataRefusal_t* refusal = nullptr)
{
    // An empty frame still gets one byte of storage while the parser is told size 0, so this case
    // tests the length and not a null pointer, which has its own test at the end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[frame.size() + (frame.empty() ? 1 : 0)]);
    std::copy(frame.begin(), frame.end(), exact.get());
    return ParseDolbyMetadataMessage(exact.get(), frame.size(), refusal);
}

// Fields set one after the other hold different values, so two neighbours exchanged by the parser
// would fail the field checks.
DigitalFields DistinctDigital()
{
    DigitalFields f;
    f.dataRate = 640;
    f.programs = 3;
    f.strmtyp = 2;
    f.fscod = 3;
    f.fscod2 = 1;
    f.numblkscod = 2;
    f.acmod = 6;
    f.lfeon = 0;
    f.bsid = 16;
    f.dialnorm = 24;
    f.bsmod = 5;
    return f;
}

// Gives the 24 fields the values base + 1 to base + 24. They are markers and not meaningful codes,
// which works because the parser is expected to hand these words back unchanged.
ProgramFields DistinctProgram(int32_t base)
{
    ProgramFields p;
    p.programId = base + 1;
    p.dataRate = base + 2;
    p.bsmod = base + 3;
    p.acmod = base + 4;
    p.cmixlev = base + 5;
    p.surmixlev = base + 6;
    p.dsurmod = base + 7;
    p.lfeon = base + 8;
    p.dialnorm = base + 9;
    p.mixLevel = base + 10;
    p.roomType = base + 11;
    p.copyright = base + 12;
    p.originalBitstream = base + 13;
    p.dsurexmod = base + 14;
    p.adConverter = base + 15;
    p.dcFilter = base + 16;
    p.bandwidthLpf = base + 17;
    p.lfeChannel = base + 18;
    p.phaseShift = base + 19;
    p.surround3db = base + 20;
    p.rfComprWord = base + 21;
    p.rfProfile = base + 22;
    p.lineComprWord = base + 23;
    p.lineProfile = base + 24;
    return p;
}

// The bases 100 to 800 keep the records' value ranges apart, so a number found in a result names
// both its record and its field: 303 can only be the bsmod of record 2, whose base is 300.
DolbyEFields DistinctDolbyE(int32_t currentProgram)
{
    DolbyEFields f;
    f.programConfig = 11;
    f.frameRate = 4;
    f.originalFrameRate = 2;
    f.subSegmentId = 1;
    f.programs = 8;
    f.currentProgram = currentProgram;
    for (int i = 0; i < 8; ++i)
        f.records[i] = DistinctProgram(100 * (i + 1));
    return f;
}

// Compares a parsed program record with the fields that were sent. A field added to the record
// needs a line here and a value of its own in DistinctProgram, or a wrong word for it would go
// unnoticed.
void ExpectProgram(const DolbyEProgram_t& p, const ProgramFields& sent)
{
    EXPECT_EQ(p.ProgramId, sent.programId);
    EXPECT_EQ(p.DataRateKbps, sent.dataRate);
    EXPECT_EQ(p.Bsmod, sent.bsmod);
    EXPECT_EQ(p.Acmod, sent.acmod);
    EXPECT_EQ(p.CentreMixLevel, sent.cmixlev);
    EXPECT_EQ(p.SurroundMixLevel, sent.surmixlev);
    EXPECT_EQ(p.Dsurmod, sent.dsurmod);
    EXPECT_EQ(p.Lfeon, sent.lfeon);
    EXPECT_EQ(p.Dialnorm, sent.dialnorm);
    EXPECT_EQ(p.MixLevelDbSpl, sent.mixLevel);
    EXPECT_EQ(p.RoomType, sent.roomType);
    EXPECT_EQ(p.Copyright, sent.copyright);
    EXPECT_EQ(p.OriginalBitstream, sent.originalBitstream);
    EXPECT_EQ(p.Dsurexmod, sent.dsurexmod);
    EXPECT_EQ(p.AdConverterType, sent.adConverter);
    EXPECT_EQ(p.DcFilter, sent.dcFilter);
    EXPECT_EQ(p.BandwidthLpf, sent.bandwidthLpf);
    EXPECT_EQ(p.LfeChannel, sent.lfeChannel);
    EXPECT_EQ(p.SurroundPhaseShift, sent.phaseShift);
    EXPECT_EQ(p.Surround3dbAtten, sent.surround3db);
    EXPECT_EQ(p.RfComprWord, sent.rfComprWord);
    EXPECT_EQ(p.RfComprProfile, sent.rfProfile);
    EXPECT_EQ(p.LineComprWord, sent.lineComprWord);
    EXPECT_EQ(p.LineComprProfile, sent.lineProfile);
}

// Data types 1 and 16 share one body layout, so the same fields are sent under both and only the
// stream kind may differ.
TEST(DolbyMetadataMessage, DigitalAndDigitalPlusFieldsComeBackFromTheirWords)
{
    const struct
    {
        int32_t dataType;
        eDolbyStream stream;
    } rows[] = {{1, eDolbyStream::DolbyDigital}, {16, eDolbyStream::DolbyDigitalPlus}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dataType);
        const DigitalFields sent = DistinctDigital();
        const std::optional<DolbyMetadata_t> m = Parse(EncodeDigital(row.dataType, sent));
        // ASSERT ends the test at this point, because the lines below dereference the optional.
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->DataType, row.dataType);
        EXPECT_EQ(m->Stream, row.stream);
        const DolbyDigitalBody_t& d = m->Digital;
        EXPECT_EQ(d.DataRateKbps, sent.dataRate);
        EXPECT_EQ(d.NumPrograms, sent.programs);
        EXPECT_EQ(d.StreamType, sent.strmtyp);
        EXPECT_EQ(d.Fscod, sent.fscod);
        EXPECT_EQ(d.Fscod2, sent.fscod2);
        EXPECT_EQ(d.NumBlksCod, sent.numblkscod);
        EXPECT_EQ(d.Acmod, sent.acmod);
        EXPECT_EQ(d.Lfeon, sent.lfeon);
        EXPECT_EQ(d.Bsid, sent.bsid);
        EXPECT_EQ(d.Dialnorm, sent.dialnorm);
        EXPECT_EQ(d.Bsmod, sent.bsmod);
    }
}

TEST(DolbyMetadataMessage, DolbyEBlockAndTheCurrentProgramsRecordComeBack)
{
    // Current program -> the record read (1..8 select record n - 1, any
    // other value record 0).
    const struct
    {
        int32_t current;
        int record;
    } rows[] = {{1, 0}, {3, 2}, {8, 7}, {0, 0}, {9, 0}, {-1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.current);
        const DolbyEFields sent = DistinctDolbyE(row.current);
        const std::optional<DolbyMetadata_t> m = Parse(EncodeDolbyE(sent));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->Stream, eDolbyStream::DolbyE);
        const DolbyEBody_t& e = m->DolbyE;
        EXPECT_EQ(e.ProgramConfig, 11);
        EXPECT_EQ(e.FrameRateCode, 4);
        EXPECT_EQ(e.OriginalFrameRateCode, 2);
        EXPECT_EQ(e.SubSegmentId, 1);
        EXPECT_EQ(e.NumPrograms, 8);
        // The current program comes back as sent even when it selects no record: 9 stays 9 while
        // the record index falls back to 0. A reader that needs the record must therefore use
        // RecordIndex and not derive it from CurrentProgram.
        EXPECT_EQ(e.CurrentProgram, row.current);
        EXPECT_EQ(e.RecordIndex, row.record);
        // Checking the contents as well as the index shows that the right words were read: current
        // program 3 must deliver the values 301 to 324.
        ExpectProgram(e.Program, sent.records[row.record]);
    }
}

TEST(DolbyMetadataMessage, RecordsStartEvery55WordsFromWord9)
{
    // Record word k of record i is message word 9 + 55 i + k: a value put
    // straight into message word 9 + 55 * 4 + 3 is record 4's data rate.
    DolbyEFields f = DistinctDolbyE(5);
    std::vector<int32_t> words = WordsOf(EncodeDolbyE(f));
    // A full message is 9 + 8 * 55 = 449 words; the check also ensures that the index used below
    // lies inside the vector.
    ASSERT_EQ(words.size(), 449u);
    // This is word 232, which held 502 until now. Writing it by position tests the parser's offset
    // without relying on where the encoder puts the field.
    words[9 + 55 * 4 + 3] = 1536;
    const std::optional<DolbyMetadata_t> m = Parse(FrameOf(words));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->DolbyE.Program.DataRateKbps, 1536);
    // Record 4 starts at 9 + 55 * 4 = 229, three words before the one that was changed.
    EXPECT_EQ(mqdolbymetadata::RecordStart(4).n, 229u);
}

TEST(DolbyMetadataMessage, PcmAndOtherDataTypesNeedOnlyTheHeader)
{
    // The values 2, 17, 27 and 29 lie next to the types with a body of their own, 1, 16 and 28, so
    // a range test in place of an exact match would be caught. The negative type must come through
    // with its sign.
    for (int32_t type : {0, 2, 17, 27, 29, -5}) {
        SCOPED_TRACE(type);
        const std::optional<DolbyMetadata_t> m = Parse(EncodeHeaderOnly(type));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->Stream, eDolbyStream::Pcm);
        EXPECT_EQ(m->DataType, type);
    }
}

// The required length follows from the record that is read and not from the announced program
// count, which is still 8 in this frame.
TEST(DolbyMetadataMessage, AFrameAsLongAsTheSelectedRecordIsEnough)
{
    // Current program 2 with exactly two records: the frame ends with the
    // record that is read.
    DolbyEFields f = DistinctDolbyE(2);
    f.recordCount = 2;
    const std::string frame = EncodeDolbyE(f);
    // Two records end at 9 + 110 = 119 words, or 476 bytes, so reading a single word further would
    // leave the exact buffer that Parse allocates.
    ASSERT_EQ(frame.size(), (9u + 2 * 55) * 4);
    const std::optional<DolbyMetadata_t> m = Parse(frame);
    ASSERT_TRUE(m.has_value());
    ExpectProgram(m->DolbyE.Program, f.records[1]);
}

// One refused frame with the reason and version that the refusal must report. The version is the
// one found in the frame, or 0 when the frame is too short to hold it.
struct RefusalRow
{
    const char* name;
    std::string frame;
    eMetadataRefusal reason;
    int32_t version;
};

// Builds the rows at run time because the frames come from the encoder. Each frame departs from a
// valid one in a single respect, so the expected reason does not depend on which of several faults
// is found first.
std::vector<RefusalRow> RefusalRows()
{
    DolbyEFields shortE = DistinctDolbyE(3);
    // Current program 3 needs 9 + 3 * 55 = 174 words, but with two records the frame ends after
    // 119.
    shortE.recordCount = 2; // record 2 is selected but missing
    DolbyEFields noRecords = DistinctDolbyE(1);
    noRecords.recordCount = 0;
    DolbyEFields negativePrograms = DistinctDolbyE(1);
    // The frame keeps its full length and its valid current program, so the count of -1 is the
    // only ground for refusing it.
    negativePrograms.programs = -1;
    const std::string digital = EncodeDigital(16, DistinctDigital());
    const std::string dolbyE = EncodeDolbyE(DistinctDolbyE(1));
    // The cuts lie one word below what is needed: 24 of the 25 Digital words, 8 of the 9 words of
    // the Dolby E block, and 63 of the 64 words that reach the end of record 0. The added "x"
    // makes 101 bytes, long enough for the layout but not a multiple of 4. The last two rows are
    // complete frames whose version alone is wrong.
    return {
        {"empty frame", "", eMetadataRefusal::Truncated, 0},
        {"version word only", EncodeHeaderOnly(16).substr(0, 4), eMetadataRefusal::Truncated, 3},
        {"Dolby Digital Plus one word short", digital.substr(0, 24 * 4), eMetadataRefusal::Truncated, 3},
        {"Dolby Digital header only", EncodeHeaderOnly(1), eMetadataRefusal::Truncated, 3},
        {"Dolby E block cut", dolbyE.substr(0, 8 * 4), eMetadataRefusal::Truncated, 3},
        {"Dolby E without records", EncodeDolbyE(noRecords), eMetadataRefusal::Truncated, 3},
        {"Dolby E selected record missing", EncodeDolbyE(shortE), eMetadataRefusal::Truncated, 3},
        {"Dolby E selected record cut by a word", dolbyE.substr(0, (9 + 55 - 1) * 4),
         eMetadataRefusal::Truncated, 3},
        // Beyond what the subscriber socket lets in (no frame that arrives
        // can be).
        {"one word beyond the socket's limit", digital + std::string(kDolbyMetadataMaxBytes + 4 - digital.size(), '\0'),
         eMetadataRefusal::Oversized, 3},
        {"not whole words", digital + "x", eMetadataRefusal::Inconsistent, 3},
        {"Dolby E with a negative program count", EncodeDolbyE(negativePrograms),
         eMetadataRefusal::Inconsistent, 3},
        {"version 2", EncodeDigital(16, DistinctDigital(), 2), eMetadataRefusal::Version, 2},
        {"version 4", EncodeDolbyE(DistinctDolbyE(1), 4), eMetadataRefusal::Version, 4},
    };
}

TEST(DolbyMetadataMessage, TruncatedOversizedInconsistentAndForeignFramesAreRefused)
{
    for (const RefusalRow& row : RefusalRows()) {
        SCOPED_TRACE(row.name);
        // The refusal starts with version -1, which no row expects, so a parser that leaves the
        // field unwritten fails. The empty frame in particular must set it to 0.
        MetadataRefusal_t refusal{eMetadataRefusal::Version, -1, 0};
        EXPECT_FALSE(Parse(row.frame, &refusal).has_value());
        EXPECT_EQ(refusal.Reason, row.reason);
        EXPECT_EQ(refusal.Version, row.version);
        // The reported size is that of the whole frame as it was passed in, also for the oversized
        // one.
        EXPECT_EQ(refusal.SizeBytes, row.frame.size());
    }
}

// A decoder that pads its record: the words after the layout are ignored,
// whatever they hold and however many there are, up to the socket's limit.
TEST(DolbyMetadataMessage, PaddedFramesAreReadAsFarAsTheirLayoutGoes)
{
    // This frame announces 8 programs but ends after the second record, so padding falls where the
    // later records would lie and must still be ignored.
    DolbyEFields twoRecords = DistinctDolbyE(2);
    twoRecords.recordCount = 2;
    const struct
    {
        const char* name;
        std::string frame;
    } layouts[] = {
        {"Dolby Digital", EncodeDigital(1, DistinctDigital())},
        {"Dolby Digital Plus", EncodeDigital(16, DistinctDigital())},
        {"Dolby E, all eight records", EncodeDolbyE(DistinctDolbyE(5))},
        {"Dolby E, up to the record read", EncodeDolbyE(twoRecords)},
        {"PCM", EncodeHeaderOnly(0)},
    };
    // Lengths are counted in words of 4 bytes, and 0 stands for filling up to the limit. The fill
    // bytes vary so that padding read by mistake would show: four bytes of 0xff, for example, make
    // a word of -1.
    const struct
    {
        const char* name;
        size_t words;
        char fill;
    } paddings[] = {{"one zero word", 1, '\0'},
                    {"to the largest layout and one beyond", 450, '\x7f'},
                    {"16 KiB of ones", 4 * 1024, '\x01'},
                    {"up to the socket's limit", 0, '\xff'}};
    for (const auto& layout : layouts) {
        // The frame without padding serves as the reference, so no expected values need to be
        // listed for each layout.
        const std::optional<DolbyMetadata_t> plain = Parse(layout.frame);
        ASSERT_TRUE(plain.has_value()) << layout.name;
        for (const auto& padding : paddings) {
            SCOPED_TRACE(std::string(layout.name) + ", padded with " + padding.name);
            // The limit itself must still be accepted; the refusal rows above show that 4 bytes
            // more are not.
            const size_t padded = padding.words == 0 ? static_cast<size_t>(kDolbyMetadataMaxBytes)
                                                     : layout.frame.size() + 4 * padding.words;
            std::string frame = layout.frame;
            frame.resize(padded, padding.fill);
            const std::optional<DolbyMetadata_t> m = Parse(frame);
            ASSERT_TRUE(m.has_value());
            EXPECT_EQ(m->DataType, plain->DataType);
            EXPECT_EQ(m->Stream, plain->Stream);
            // All bytes of the body are compared for each layout, so a body that the stream does
            // not use must come out the same with and without padding too.
            EXPECT_EQ(std::memcmp(&m->Digital, &plain->Digital, sizeof m->Digital), 0);
            EXPECT_EQ(m->DolbyE.NumPrograms, plain->DolbyE.NumPrograms);
            EXPECT_EQ(m->DolbyE.CurrentProgram, plain->DolbyE.CurrentProgram);
            EXPECT_EQ(m->DolbyE.RecordIndex, plain->DolbyE.RecordIndex);
            EXPECT_EQ(std::memcmp(&m->DolbyE.Program, &plain->DolbyE.Program, sizeof m->DolbyE.Program), 0);
        }
    }
}

// Dolby E carries at most eight programmes and the message holds eight
// records: a larger count is taken as eight; the current programme picks
// its record as ever (beyond eight: record 0).
TEST(DolbyMetadataMessage, ADolbyECountAboveEightIsTakenAsTheEightTheMessageHolds)
{
    // The count is limited but the current program is not: with 12 and 10 the count becomes 8, the
    // current program stays 10 and record 0 is read. INT32_MAX checks the limit at the largest
    // possible word, and the last two rows show that 8 and 0 pass unchanged, with record 0 still
    // read for a count of 0.
    const struct
    {
        int32_t programs;
        int32_t current;
        int32_t programsTaken;
        int record;
    } rows[] = {{9, 8, 8, 7}, {12, 3, 8, 2}, {12, 10, 8, 0}, {INT32_MAX, 1, 8, 0}, {8, 8, 8, 7}, {0, 1, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.programs) + " programmes, current " + std::to_string(row.current));
        DolbyEFields sent = DistinctDolbyE(row.current);
        // Only the count word changes; the frame still carries eight records, so the selected one
        // is present in every row.
        sent.programs = row.programs;
        const std::optional<DolbyMetadata_t> m = Parse(EncodeDolbyE(sent));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->DolbyE.NumPrograms, row.programsTaken);
        EXPECT_EQ(m->DolbyE.CurrentProgram, row.current);
        EXPECT_EQ(m->DolbyE.RecordIndex, row.record);
        ExpectProgram(m->DolbyE.Program, sent.records[row.record]);
    }
}

TEST(DolbyMetadataMessage, ANullFrameIsRefusedAsTruncated)
{
    MetadataRefusal_t refusal{};
    // The stated 100 bytes would hold a complete Digital message of 25 words, so the refusal has
    // to come from the null pointer and not from the length.
    EXPECT_FALSE(ParseDolbyMetadataMessage(nullptr, 100, &refusal).has_value());
    EXPECT_EQ(refusal.Reason, eMetadataRefusal::Truncated);
}

} // namespace
