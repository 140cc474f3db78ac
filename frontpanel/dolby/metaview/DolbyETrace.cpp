/*
 * Prints a Dolby E program record to a given stream as readable text. Some lines appear only under
 * a condition: the extended fields for sub-segment 1, a filter line for each flag that is set, and
 * a compression profile when its compression word is zero.
 */
#include "DolbyETrace.h"

#include "DolbyMetadataText.h"

namespace metaview {

namespace {

void WriteProgramLine(const DolbyEProgram_t& p, FILE* out)
{
    std::fprintf(out,
                 "Program id %d, data rate %d, bsmod %d, acmod %d, cmixlev %d, surmixlev %d, "
                 "dsurmod %d, lfeon %d, dialnorm %d, copyright %d, room type %d, original bit stream %d\n",
                 p.ProgramId, p.DataRateKbps, p.Bsmod, p.Acmod, p.CentreMixLevel, p.SurroundMixLevel,
                 p.Dsurmod, p.Lfeon, p.Dialnorm, p.Copyright, p.RoomType, p.OriginalBitstream);
}

void WriteFlag(int32_t flag, const char* label, FILE* out)
{
    // Any non-zero value counts as set; a cleared flag leaves no line at all.
    if (flag != 0)
        std::fprintf(out, "%s\n", label);
}

} // namespace

void WriteDolbyETrace(const DolbyEBody_t& body, FILE* out)
{
    const DolbyEProgram_t& p = body.Program;
    std::fprintf(out, "Dolby E metadata sub-segment id %d\n", body.SubSegmentId);
    // The extended program fields are present only in sub-segment 1; for another id they are not
    // printed.
    if (body.SubSegmentId == 1) {
        std::fprintf(out, "Surround EX mode %s\n", SurroundExModeText(p.Dsurexmod));
        // Zero is the standard converter, and any other value prints as HDCD.
        std::fprintf(out, "A/D converter type %s\n", p.AdConverterType == 0 ? "Standard" : "HDCD");
    }
    // Printed twice: the established form of this trace.
    WriteProgramLine(p, out);
    WriteProgramLine(p, out);
    WriteFlag(p.BandwidthLpf, "BW lpf on", out);
    WriteFlag(p.DcFilter, "DC filter enabled", out);
    WriteFlag(p.SurroundPhaseShift, "surround Phase Shift Filter enabled", out);
    WriteFlag(p.Surround3dbAtten, "surround 3db att. enabled", out);
    // The profile is printed only while the word is 0; a non-zero word suppresses the line. The
    // line-mode pair below works the same way.
    if (p.RfComprWord == 0)
        std::fprintf(out, "RF compression profile is %d.. %s\n", p.RfComprProfile,
                     CompressionProfileText(p.RfComprProfile));
    if (p.LineComprWord == 0)
        std::fprintf(out, "Line compression profile is %d.. %s\n", p.LineComprProfile,
                     CompressionProfileText(p.LineComprProfile));
    // Pushes the trace out at once, as output to a pipe or file would otherwise wait in the
    // buffer.
    std::fflush(out);
}

} // namespace metaview
