#include "AppCommand.h"

#include "MqVolume.h"

#include <sstream>

namespace {

constexpr int kMeters = 16;
constexpr int kMaxPreset = 4;
constexpr int kVolumeFull = 1023;

const char* const kUsage =
    "commands: preset 1..4 | volume 0..100 | mute on|off | loudness start|stop | resend";

bool Number(const std::string& text, int low, int high, int* value)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::stoi(text);
    return *value >= low && *value <= high;
}

bool Switch(const std::string& text, const char* on, const char* off, int* value)
{
    if (text != on && text != off)
        return false;
    *value = text == on ? 1 : 0;
    return true;
}

const char* SpeakerOf(int meter)
{
    return meter % 2 == 0 ? "Left" : "Right";
}

} // namespace

bool ParseAppCommand(const std::string& line, AppCommand_t* command, std::string* error)
{
    std::istringstream words(line);
    std::string verb, argument, extra;
    words >> verb >> argument >> extra;
    bool ok = extra.empty();
    if (ok && verb == "preset") {
        command->kind = AppCommand_t::Kind::Preset;
        ok = Number(argument, 1, kMaxPreset, &command->value);
    } else if (ok && verb == "volume") {
        command->kind = AppCommand_t::Kind::Volume;
        ok = Number(argument, 0, 100, &command->value);
    } else if (ok && verb == "mute") {
        command->kind = AppCommand_t::Kind::Mute;
        ok = Switch(argument, "on", "off", &command->value);
    } else if (ok && verb == "loudness") {
        command->kind = AppCommand_t::Kind::Loudness;
        ok = Switch(argument, "start", "stop", &command->value);
    } else if (ok && verb == "resend") {
        command->kind = AppCommand_t::Kind::Resend;
        ok = argument.empty();
    } else {
        ok = false;
    }
    if (!ok)
        *error = "not a command: \"" + line.substr(0, 80) + "\"; " + kUsage;
    return ok;
}

namespace {

// The decoder settings of every preset: the parser's defaults, with the
// Dolby decoder present and answering ("Okay"): the run has one.
constexpr const char* kDecoderPresent =
    R"("DolbyDecoderConf":{"DecoderConfig":{},"DDPlusConfig":{"CompressionMode":"Line","CompressionCut":0,)"
    R"("CompressionBoost":0},"ED2Config":{"AudioPresentation":0},"IsDecModulePresent":true,"DecModuleStatus":"Okay"})";

// Preset N with every meter and the clock on SDI input 1 of (slot, cage).
std::string PresetOn(int preset, int slot, int cage)
{
    const int index = preset < 1 ? 1 : preset > kMaxPreset ? kMaxPreset : preset;
    const int clusters = 8 >> (index - 1);
    const int size = kMeters / clusters;
    std::ostringstream out;
    out << R"({"Clusters":[)";
    for (int c = 0; c < clusters; ++c) {
        out << (c > 0 ? "," : "") << R"({"FirstMeter":)" << c * size + 1 << R"(,"NumberOfMeters":)" << size
            << R"(,"MuteOnPresetRecall":false,"Type":")" << (size == 2 ? "Stereo" : "Multichannel")
            << R"(","Name":"Programme )" << c + 1 << "\"}";
    }
    out << R"(],"MeterSet":{)";
    for (int m = 0; m < kMeters; ++m) {
        out << (m > 0 ? "," : "") << '"' << m + 1 << R"(":{"Speaker":")" << SpeakerOf(m)
            << R"(","Source":{"Channel":)" << m + 1
            << R"(,"Type":"SDI","ConnectorType":"BNC","Cage":)" << cage << R"(,"Slot":)" << slot
            << R"(,"InputNo":1}})";
    }
    out << R"(},"SystemClockSource":{"Type":"SDI","ConnectorType":"BNC","Pair":1,"InputNo":1,"Cage":)" << cage
        << R"(,"Slot":)" << slot << R"(},"Count":)" << clusters << R"(,"Name":{"Preset":"Preset )" << index
        << R"(","Program":"Programme","Group":"Unit"},)" << kDecoderPresent << "}";
    return out.str();
}

} // namespace

std::string MainPreset(int preset)
{
    return PresetOn(preset, 0, 1);
}

std::string VolumeDocument(const AppState_t& state)
{
    using namespace mqvolume;
    std::ostringstream out;
    out << "{\"" << kValue << "\":" << (state.volume * kVolumeFull + 50) / 100 << ",\"" << kValueInPrcnt
        << "\":" << state.volume << ",\"" << kMute << "\":" << (state.mute ? "true" : "false") << "}";
    return out.str();
}
