/*
 * Translates between speaker types, their JSON names, Dolby short names and the side a route mark
 * points to. AudioInput serves both directions: a type indexes it, and a name is searched in it
 * for its index. The lookups keep no state; input they cannot map prints a console line or yields
 * a none or invalid value, so callers must check results.
 */
#include "meters/SpeakerType.h"

#include "FpConsole.h"
#include "LogText.h"

#include <cstring>

// The position is the speaker type's number, so the order must follow AudioSpeakerType_e; a moved
// entry would change both the name and the reverse lookup.
const char* const AudioInput[kSpeakerNames] = {
    "None",           "Left",           "Right",          "Center",           "LowFrequencyEffects",
    "LeftSurround",   "RightSurround",  "BackSurroundLeft", "BackSurroundRight", "MonoSurround",
    "LeftRearSurround", "RightRearSurround", "LeftTopRear", "RightTopRear",     "LeftHeadPhone",
    "RightHeadPhone", "LeftTopFront",   "RightTopFront",  "LeftTopMiddle",    "RightTopMiddle",
};

namespace {

void PrintBadSpeakerIndex(int type)
{
    FpZevError("Index %d or in GetSpeakerNameFromSpeakerType.\n", type);
}

struct DolbyName
{
    const char* shortName;
    const char* speakerName;
};

// The long names repeat the spelling in AudioInput, so a result can be passed on to
// GetSpeakerIndexFromJsonName. The back surround pair and MonoSurround have no short name here.
const DolbyName kDolbyNames[] = {
    {"L", "Left"},           {"R", "Right"},          {"C", "Center"},         {"LFE", "LowFrequencyEffects"},
    {"Ls", "LeftSurround"},  {"Rs", "RightSurround"}, {"Lrs", "LeftRearSurround"}, {"Rrs", "RightRearSurround"},
    {"Ltf", "LeftTopFront"}, {"Rtf", "RightTopFront"}, {"Ltm", "LeftTopMiddle"}, {"Rtm", "RightTopMiddle"},
    {"Ltr", "LeftTopRear"},  {"Rtr", "RightTopRear"}, {"Lh", "LeftHeadPhone"},  {"Rh", "RightHeadPhone"},
};

} // namespace

const char* GetSpeakerNameFromSpeakerType(AudioSpeakerType_e type)
{
    if (type < AST_NONE || type >= kSpeakerNames) {
        PrintBadSpeakerIndex(type);
        return nullptr;
    }
    return AudioInput[type];
}

AudioSpeakerType_e GetSpeakerIndexFromJsonName(const char* name)
{
    if (name != nullptr) {
        for (int type = 0; type < kSpeakerNames; ++type) {
            // The comparison is case-sensitive and takes the whole name: "left" matches nothing.
            if (std::strcmp(name, AudioInput[type]) == 0)
                return AudioSpeakerType_e(type);
        }
    }
    FP_CONSOLE_LIMITED(FpZevError, "%s is not a valid Audio Speaker type.\n",
                       name == nullptr ? "(null)" : LogShownText(name).c_str());
    return AST_SPEAKER_INVALID;
}

AudioSpeakerType_e GetNextSpeakerType(AudioSpeakerType_e type)
{
    if (type <= AST_NONE) {
        PrintBadSpeakerIndex(type);
        return AST_SPEAKER_INVALID;
    }
    // Types past the cycle rejoin it at its start: 8 gives 9, while 9 and 12 both give 1.
    return type < AST_SPEAKER_MS ? AudioSpeakerType_e(type + 1) : AST_SPEAKER_LEFT;
}

AudioSpeakerType_e GetPrevSpeakerType(AudioSpeakerType_e type)
{
    if (type > AST_SPEAKER_RTM) {
        PrintBadSpeakerIndex(type);
        return AST_SPEAKER_INVALID;
    }
    // Types past the cycle walk down into it one by one: 12 gives 11, and 10 gives 9. From 1, or
    // from AST_NONE, it wraps to 9.
    return type > AST_SPEAKER_LEFT ? AudioSpeakerType_e(type - 1) : AST_SPEAKER_MS;
}

int GetFpChannelRoute(AudioSpeakerType_e type)
{
    switch (type) {
    case AST_NONE:
        return FP_ROUTE_NONE;
    case AST_SPEAKER_LEFT:
    case AST_SPEAKER_LS:
    case AST_SPEAKER_BSL:
    case AST_SPEAKER_LRS:
    case AST_SPEAKER_LTR:
    case AST_SPEAKER_LHP:
    case AST_SPEAKER_LTF:
    case AST_SPEAKER_LTM:
        return FP_ROUTE_LEFT;
    case AST_SPEAKER_RIGHT:
    case AST_SPEAKER_RS:
    case AST_SPEAKER_BSR:
    case AST_SPEAKER_RRS:
    case AST_SPEAKER_RTR:
    case AST_SPEAKER_RHP:
    case AST_SPEAKER_RTF:
    case AST_SPEAKER_RTM:
        return FP_ROUTE_RIGHT;
    case AST_SPEAKER_CENTER:
    case AST_SPEAKER_LFE:
    case AST_SPEAKER_MS:
        return FP_ROUTE_CENTRE;
    default:
        return FP_ROUTE_INVALID;
    }
}

const char* GetJsonSpeakerNameFromDolbySpeakerName(const char* shortName)
{
    // An empty name counts as no speaker, not as an error, so it returns before the console line.
    if (shortName == nullptr || shortName[0] == '\0')
        return "None";
    for (const DolbyName& d : kDolbyNames) {
        if (std::strcmp(shortName, d.shortName) == 0)
            return d.speakerName;
    }
    FP_CONSOLE_LIMITED(FpZevError, "Index %s in GetJsonSpeakerNameFromDolbySpeakerName.\n",
                       LogShownText(shortName).c_str());
    return "None";
}
