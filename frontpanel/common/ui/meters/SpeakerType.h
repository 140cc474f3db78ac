#pragma once
// Speaker-type names of the meter routes and the side of the meter the
// route mark points to.

#include "SettingsTypes.h"

// Front-panel route of a channel: where the header's route mark points.
enum FpChannelRoute_e : int {
    FP_ROUTE_LEFT = 0,
    FP_ROUTE_RIGHT = 1,
    FP_ROUTE_CENTRE = 2,
    FP_ROUTE_CENTRE_RED = 3,
    FP_ROUTE_DOLBY = 4,
    FP_ROUTE_NONE = 8,
    FP_ROUTE_INVALID = 9,
};

constexpr int kSpeakerNames = 20;
// The names of speaker types 0 (AST_NONE) to 19 (AST_SPEAKER_RTM).
extern const char* const AudioInput[kSpeakerNames];

// The type's name, or null (after a console line) for a type outside 0..19.
// Callers never hand the result to a format without checking it.
const char* GetSpeakerNameFromSpeakerType(AudioSpeakerType_e type);
// The type whose name equals `name` exactly, or AST_SPEAKER_INVALID after a
// console line.
AudioSpeakerType_e GetSpeakerIndexFromJsonName(const char* name);
// The rotary route choice cycles Left .. MonoSurround: next of 1..8 is +1, of
// 9 or more is 1; previous of 2..19 is -1, of 1 or less is 9. Next of 0 or
// less and previous of more than 19 print a console line and give
// AST_SPEAKER_INVALID.
AudioSpeakerType_e GetNextSpeakerType(AudioSpeakerType_e type);
AudioSpeakerType_e GetPrevSpeakerType(AudioSpeakerType_e type);
// Left-side types 0, right-side 1, centre types 2, none 8, above 19 invalid 9.
int GetFpChannelRoute(AudioSpeakerType_e type);
// The speaker name of a Dolby channel short name ("L", "Rs", "Ltf" ...);
// "None" for an empty or unknown name (an unknown one also prints a line).
const char* GetJsonSpeakerNameFromDolbySpeakerName(const char* shortName);
