/*
 * Reads an operator's command line into a kind and a number, and renders the resulting state as
 * JSON. Parsing splits the line into words, picks the kind by the first and lets a range or
 * two-word check convert the second. Rendering streams through one writer into a string buffer, so
 * the order of calls is the order in the document, and each object or array opened must be closed
 * before its parent goes on. Nothing is kept between calls.
 */
#include "AppCommand.h"

#include "JsonMembers.h"
#include "MqPreset.h"
#include "MqVolume.h"

#include <sstream>
#include <string>

namespace {

constexpr int kMeters = 16;
constexpr int kMaxPreset = 4;
constexpr int kVolumeFull = 1023;

const char* const kUsage =
    "commands: preset 1..4 | volume 0..100 | mute on|off | loudness start|stop | resend";

// At most three digits get through, so std::stoi can neither overflow nor throw; signs and spaces
// fail the digit test. *value is written before the range check: "101" for a volume stores 101 and
// returns false, so use it only after true.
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

// *command can be partly changed when this returns false, since the kind is set before the
// argument is checked. Words are split at white space, and a third word refuses the line: "mute on
// now" fails.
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

using unitjson::Bool;
using unitjson::Int;
using unitjson::Text;
using unitjson::Writer;

// An SDI source: input 1 of (slot, cage); a pair for the clock source.
void SdiSource(Writer& w, int slot, int cage, bool pair)
{
    using namespace mqpreset;
    Text(w, kType, "SDI");
    Text(w, kConnectorType, "BNC");
    if (pair)
        Int(w, kPair, 1);
    Int(w, kInputNo, 1);
    Int(w, kCage, cage);
    Int(w, kSlot, slot);
}

// The decoder settings of every preset: the parser's defaults, with the
// Dolby decoder present and answering ("Okay"): the run has one.
void DecoderPresent(Writer& w)
{
    using namespace mqpreset;
    w.Key(kDolbyDecoderConf);
    w.StartObject();
    w.Key(kDecoderConfig);
    w.StartObject();
    w.EndObject();
    w.Key(kDdPlusConfig);
    w.StartObject();
    Text(w, kCompressionMode, "Line");
    Int(w, kCompressionCut, 0);
    Int(w, kCompressionBoost, 0);
    w.EndObject();
    w.Key(kEd2Config);
    w.StartObject();
    Int(w, kAudioPresentation, 0);
    w.EndObject();
    Bool(w, kIsDecModulePresent, true);
    Text(w, kDecModuleStatus, kDecModuleOkay);
    w.EndObject();
}

// Preset N with every meter and the clock on SDI input 1 of (slot, cage).
std::string PresetOn(int preset, int slot, int cage)
{
    using namespace mqpreset;
    // Presets out of range are clamped, which keeps the shift within 0..3 and the cluster count
    // from 8 down to 1, never 0 for the division below. Preset 3 gives 8 >> 2 = 2 clusters of 16 /
    // 2 = 8 meters, starting at meters 1 and 9.
    const int index = preset < 1 ? 1 : preset > kMaxPreset ? kMaxPreset : preset;
    const int clusters = 8 >> (index - 1);
    const int size = kMeters / clusters;
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    w.Key(kClusters);
    w.StartArray();
    for (int c = 0; c < clusters; ++c) {
        w.StartObject();
        Int(w, kFirstMeter, c * size + 1);
        Int(w, kNumberOfMeters, size);
        Bool(w, kMuteOnPresetRecall, false);
        Text(w, kType, size == 2 ? "Stereo" : "Multichannel");
        Text(w, kClusterName, "Programme " + std::to_string(c + 1));
        w.EndObject();
    }
    w.EndArray();
    w.Key(kMeterSet);
    w.StartObject();
    for (int m = 0; m < kMeters; ++m) {
        // Keys and channels count from 1 while m counts from 0: m = 0 is meter "1", left, on
        // channel 1.
        w.Key(std::to_string(m + 1).c_str());
        w.StartObject();
        Text(w, kSpeaker, SpeakerOf(m));
        w.Key(kSource);
        w.StartObject();
        Int(w, kChannel, m + 1);
        SdiSource(w, slot, cage, false);
        w.EndObject();
        w.EndObject();
    }
    w.EndObject();
    w.Key(kSystemClockSource);
    w.StartObject();
    SdiSource(w, slot, cage, true);
    w.EndObject();
    Int(w, kCount, clusters);
    w.Key(kName);
    w.StartObject();
    Text(w, kPresetName, "Preset " + std::to_string(index));
    Text(w, kProgramName, "Programme");
    Text(w, kGroupName, "Unit");
    w.EndObject();
    DecoderPresent(w);
    w.EndObject();
    return out.GetString();
}

} // namespace

std::string MainPreset(int preset)
{
    return PresetOn(preset, 0, 1);
}

std::string VolumeDocument(const AppState_t& state)
{
    rapidjson::StringBuffer out;
    Writer w(out);
    w.StartObject();
    // Adding 50 before dividing by 100 rounds to the nearest integer: 50 % gives (51150 + 50) /
    // 100 = 512, and 100 % gives exactly 1023.
    Int(w, mqvolume::kValue, (state.volume * kVolumeFull + 50) / 100);
    Int(w, mqvolume::kValueInPrcnt, state.volume);
    Bool(w, mqvolume::kMute, state.mute);
    w.EndObject();
    return out.GetString();
}
