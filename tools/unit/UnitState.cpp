/*
 * Reduces a received message to one line of text that can be compared with an earlier one.
 * UnitStateLine picks the formatter by topic, and each formatter checks the message before it
 * reads values from it. Every line starts with a fixed name followed by ": ", and UnitStateKey
 * cuts there to tell which state a line belongs to. Malformed messages keep the same name, so they
 * count as a change of that state and not as a new one.
 */
#include "UnitState.h"

#include "LoudnessRecord.h"
#include "MqMeterData.h"
#include "MqNames.h"
#include "MqSignalStatus.h"
#include "MqVolume.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A message with fewer than two frames gives an empty text, which the callers report as malformed.
std::string Document(const MqMessage& message)
{
    return message.FrameCount() >= 2 ? message.Frame(1) : std::string();
}

std::string SignalState(const MqMessage& message)
{
    rapidjson::Document d;
    const std::string text = Document(message);
    // The iterative parser does not recurse, so deeply nested input cannot exhaust the stack.
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    using mqsignal::kClkSrcLockStatus;
    using mqsignal::kPresetCount;
    // The order matters: a member may be looked up only in an object, and read only once it is
    // known to exist with the right type.
    if (d.HasParseError() || !d.IsObject() || !d.HasMember(kPresetCount) || !d[kPresetCount].IsInt64() ||
        !d.HasMember(kClkSrcLockStatus) || !d[kClkSrcLockStatus].IsInt64())
        return "Rackd signal: malformed";
    return "Rackd signal: PresetCount=" + std::to_string(d[kPresetCount].GetInt64()) +
           " ClkSrcLockStatus=" + std::to_string(d[kClkSrcLockStatus].GetInt64());
}

std::string VolumeState(const MqMessage& message)
{
    rapidjson::Document d;
    const std::string text = Document(message);
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    using mqvolume::kMute;
    using mqvolume::kValue;
    if (d.HasParseError() || !d.IsObject() || !d.HasMember(kValue) || !d[kValue].IsInt64() || !d.HasMember(kMute) ||
        !d[kMute].IsBool())
        return "Rackd volume: malformed";
    return "Rackd volume: Value=" + std::to_string(d[kValue].GetInt64()) +
           " Mute=" + (d[kMute].GetBool() ? "true" : "false");
}

std::string MeterMapState(const MqMessage& message)
{
    // The document is not parsed, so the same map written with other spacing or member order
    // counts as a different state.
    std::string text = Document(message);
    // One line whatever the document's layout.
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    if (text.empty() || text.size() > 512)
        return "Rackd meter map: malformed";
    return "Rackd meter map: " + text;
}

std::string MatrixState(const MqMessage& message)
{
    // The probe's meter message exactly, no frame after it (MqMeterData.h).
    if (message.FrameCount() != MqMeterData::kFrames + 1 || !MqMeterData::HasFrames(message, MqMeterData::kFrames))
        return "Cardd matrix: malformed";
    // Reads frames by index, which is why the frame count is checked first.
    const auto word = [&](size_t frame) { return MqMeterData::ReadWord(message.Frame(frame)); };
    char text[128];
    // The preset count is shown signed: a word of 0xFFFFFFFF prints as -1.
    std::snprintf(text, sizeof text, "Cardd matrix: PresetCount=%d MetersValidSrcBits=0x%04x ClockSrcLockStatus=%u",
                  int32_t(word(MqMeterData::kPresetCount)), unsigned(word(MqMeterData::kValidSources)),
                  unsigned(word(MqMeterData::kClockLock)));
    return text;
}

// Only the cluster goes into the line, not the readings, so new values of the same cluster leave
// the state unchanged.
std::string LoudnessState(const MqMessage& message, const std::string& reader)
{
    std::vector<std::string> frames;
    for (size_t i = 0; i < message.FrameCount(); ++i)
        frames.push_back(message.Frame(i));
    const LoudnessMessage_t m = LoudnessMessage_t::Decode(frames);
    if (!m.wellFormed || m.values.empty())
        return reader + " readings: malformed";
    return reader + " readings: cluster " + std::to_string(m.Cluster());
}

} // namespace

// An empty loudnessReader means that loudness messages from this source are ignored. They and
// unknown topics give an empty line, which the caller has to skip.
std::string UnitStateLine(const MqMessage& message, const std::string& loudnessReader)
{
    const std::string& topic = message.Topic();
    if (topic == mqnames::kTopicHwmSignalStatus)
        return SignalState(message);
    if (topic == mqnames::kTopicDispMtrs2FpgaMtrs)
        return MeterMapState(message);
    if (topic == mqnames::kTopicHwmVolume)
        return VolumeState(message);
    if (topic == std::string(mqnames::kTopicProbeMeterDataPrefix) + "1")
        return MatrixState(message);
    if (topic == mqnames::kTopicLoudnessData && !loudnessReader.empty())
        return LoudnessState(message, loudnessReader);
    return "";
}

std::string UnitStateKey(const std::string& line)
{
    // The first ": " counts, so those inside a meter map's document do no harm. "Rackd volume:
    // Value=40 Mute=false" gives "Rackd volume".
    const size_t colon = line.find(": ");
    return colon == std::string::npos ? line : line.substr(0, colon);
}
