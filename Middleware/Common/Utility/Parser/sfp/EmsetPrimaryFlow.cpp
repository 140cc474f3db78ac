/*
 * Reads one IP flow and translates between flow names and EmsetFlow_e. ParsePrimaryFlow takes the
 * flow's own fields, then hands the nested objects to the network and filter base classes.
 */
#include "EmsetPrimaryFlow.h"

#include "JsonHelpers.h"
#include "MqSfp.h"

#include <cstring>

using namespace jsonhelpers;

namespace {

// Indexed by EmsetFlow_e, so the order must follow the enum: entry 1, "Audio 1", is
// EmsetFlow_AUDIO_1.
constexpr const char* kFlowNames[EmsetFlow_MAX] = {
    "Video", "Audio 1", "Audio 2", "Audio 3", "Audio 4", "Ancillary",
};

} // namespace

void cEmsetPrimaryFlow::ResetEmsetPrimaryFlow()
{
    mbEnableFlow = false;
    mlAudioPacketTime = 0;
    mlNumberOfSDIChannels = 0;
    msSenderType.clear();
    msFlow.clear();
    msAudioFormat.clear();
    msVideoFormat.clear();
    mEmsetFlow = EmsetFlow_UNKNOWN;
    ResetNetworkSettings();
    ResetFilter();
}

bool cEmsetPrimaryFlow::ParsePrimaryFlow(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadBool(value, mqsfp::kEnableFlow, mbEnableFlow);
    // Type and text change together; an unknown name is kept as text with type EmsetFlow_UNKNOWN.
    if (ReadString(value, mqsfp::kFlow, msFlow))
        mEmsetFlow = ConvertFlowStrToType(msFlow.c_str());
    ReadString(value, mqsfp::kSenderType, msSenderType);
    ReadUint(value, mqsfp::kAudioPacketTime, mlAudioPacketTime);
    ReadString(value, mqsfp::kAudioFormat, msAudioFormat);
    ReadString(value, mqsfp::kVideoFormat, msVideoFormat);
    ReadUint(value, mqsfp::kNumberOfSdiChannels, mlNumberOfSDIChannels);
    // Without this object the network values stay and the flow still counts as parsed.
    if (const rapidjson::Value* network = ObjectMember(value, mqsfp::kNetworkSettings))
        ParseNetworkSettings(*network);
    if (const rapidjson::Value* filter = ObjectMember(value, mqsfp::kFilter))
        ParseFilter(*filter);
    return true;
}

EmsetFlow_e cEmsetPrimaryFlow::ConvertFlowStrToType(const char* text)
{
    if (text == nullptr)
        return EmsetFlow_UNKNOWN;
    for (int i = 0; i < EmsetFlow_MAX; ++i)
        if (strcmp(text, kFlowNames[i]) == 0)
            return static_cast<EmsetFlow_e>(i);
    return EmsetFlow_UNKNOWN;
}

const char* cEmsetPrimaryFlow::ConvertFlowTypeToStr(EmsetFlow_e type)
{
    // EmsetFlow_UNKNOWN is 7, past the six table entries, so it must be caught before indexing.
    if (type < EmsetFlow_VIDEO || type >= EmsetFlow_MAX)
        return "Unknown";
    return kFlowNames[type];
}
