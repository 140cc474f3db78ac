#pragma once
// Parser of the speaker route of each channel ("FpSpeakerRoute" between the
// front panels, "FpSpeakerAssign" to the hardware manager). The object is its
// own result record, used from its owner's thread only. Syntax errors and
// failures are logged at Error level as in JsonParseFpMessages.h; nothing is
// thrown.

#include "LogSite.h"
#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <cstdint>

class cJsonParseAudioSpeakerRoutes : public cLogSite<cJsonParseAudioSpeakerRoutes>
{
public:
    static constexpr unsigned kChannels = 16;
    static constexpr unsigned kSpeakerTypes = 20; // AST_NONE .. AST_SPEAKER_RTM
    // Speaker type by the number received.
    static const AudioSpeakerType_e AudioSpeakerTypes[kSpeakerTypes];

    cJsonParseAudioSpeakerRoutes();

    // Returns 1 when "SpeakerRoutes" is an array; an absent "SpeakerRoutes"
    // fails before any other key is read. Channel i (i < 16) within the array
    // takes an integer element 0..19; any other element gives defaultType
    // when defaultType is at most 19 and leaves the route otherwise; channels
    // beyond the array keep their route.
    int ParseAudioSpeakerTypes(const char* text, AudioSpeakerType_e defaultType);
    // Sets the channel's route when channel <= 15 and type <= 19; otherwise
    // does nothing.
    void SetAudioSpeakerRoute(unsigned channel, unsigned type);

    AudioSpeakerType_e mSpeakerRoute[kChannels];
    int32_t miStartIndex = 0;
    int32_t miEndIndex = 0;
    int16_t miMeterNumber = 0;
    int16_t miSpeakerCurAssignment = 0;
    bool mbDoPublish = false;
    bool mbIsDolbySpkrAssgn = false;

private:
    void ReadRouteOptions(const rapidjson::Value& doc);
};
