// Loudness command, cluster and configuration documents from outside; an
// accepted configuration must survive a write and read-back unchanged.

#include "JsonCreateLuMessages.h"
#include "JsonParseLuMessages.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Copies an accepted configuration into a writer, parses the text it produces and stops the run on
// any difference. The writer is given strings for standard, mode, alarm and window, so comparing
// the enumerations as well checks that the parser derives the same values from the written text.
void CheckConfigurationRoundTrip(const cLuSettingsParser& in)
{
    cLuSettingsCreater writer;
    writer.SetDefaultClusterId(in.GetDefaultClusterId());
    writer.SetLraWindow(in.GetLraWindow());
    writer.SetAlarmTolerance(in.GetAlarmTolerance());
    writer.SetReferenceLevel(in.GetReferenceLevel());
    writer.SetLoudnessWindowTime(in.GetLoudnessWindowTime());
    writer.SetLoudnessStandardStr(in.GetLoudnessStandardStr());
    writer.SetLoudnessWindowStr(in.GetLoudnessWindowStr());
    writer.SetModeStr(in.GetModeStr());
    writer.SetAlarmStr(in.GetAlarmStr());
    writer.SetConfOriginFromFp(in.IsConfOriginFromFp());
    cLuSettingsParser out;
    const char* text = writer.PrepareLuConfJsonStr();
    // The null test comes first, so a writer that produced nothing traps without the parser being
    // called.
    if (text == nullptr || !out.ParseLuConfJsonStr(text))
        __builtin_trap();
    if (out.GetDefaultClusterId() != in.GetDefaultClusterId() ||
        out.GetLraWindow() != in.GetLraWindow() ||
        out.GetAlarmTolerance() != in.GetAlarmTolerance() ||
        out.GetReferenceLevel() != in.GetReferenceLevel() ||
        out.GetLoudnessWindowTime() != in.GetLoudnessWindowTime() ||
        strcmp(out.GetLoudnessStandardStr(), in.GetLoudnessStandardStr()) != 0 ||
        strcmp(out.GetModeStr(), in.GetModeStr()) != 0 ||
        strcmp(out.GetAlarmStr(), in.GetAlarmStr()) != 0 ||
        strcmp(out.GetLoudnessWindowStr(), in.GetLoudnessWindowStr()) != 0 ||
        out.GetLoudnessStandard() != in.GetLoudnessStandard() || out.GetMode() != in.GetMode() ||
        out.GetAlarm() != in.GetAlarm() || out.GetLoudnessWindow() != in.GetLoudnessWindow() ||
        out.IsConfOriginFromFp() != in.IsConfOriginFromFp())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parsers take a zero-terminated text, which the raw input is not.
    const std::string text(reinterpret_cast<const char*>(data), size);
    cLuSettingsParser parser;
    if (parser.ParseLuConfJsonStr(text.c_str()))
        CheckConfigurationRoundTrip(parser);

    uint32_t meterSet = 0, cluster = 0;
    parser.ParseLuCmdJsonStr(text.c_str());
    // The input length supplies the last argument: 7 bytes give 1, and an accepted command must
    // then report cluster 1. With 6 bytes it is 0 and the cluster is not checked.
    if (parser.ParseLuCmdJsonStr(text.c_str(), meterSet, cluster, size % 3) && size % 3 != 0 &&
        cluster != size % 3)
        __builtin_trap();
    // Checked whether or not the command was accepted, so the stored command and its stored string
    // must agree after a refusal too.
    if (parser.GetLuCmd() != cLuCmd::ConvertToLuCmdFromString(parser.GetLuCmdStr()))
        __builtin_trap();
    parser.ParseLuClusterJsonStr(text.c_str(), meterSet);
    return 0;
}
