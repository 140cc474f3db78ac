#pragma once
// Reads what a preset document ("AppPresetConfiguration") says was recalled:
// the preset's names, or the parameters of a selected source. Failures are
// reported on standard output and by a -1 result; nothing is logged or
// thrown. Fields whose keys are absent keep their values; texts are copied
// with at most 31 characters and always terminated.

#include <cstdint>

// The recall record of the menu program.
struct PresetRecall_s
{
    char Group[32];
    char Program[32];
    char Preset[32];
    int64_t PresetId;           // the menu's own "FpPresetRecall" request
    bool SourceSelect;          // a source rather than a preset was recalled
    bool Repub;
    bool OriginFromFp;          // the recall came from the front panel
    bool ApplyDolbyMeterScreen; // the menu program's own flag
};

// The parameters of a selected source ("SourceSelectParams").
struct SourceSelectParam_s
{
    uint8_t Cage;
    char ConnectorType[32];
    uint8_t InputNo;
    char InputType[32];
    uint8_t Slot;
    uint8_t ChannelGroup;
    bool OriginFromFp;
};

class cJsonParseWebRecall
{
public:
    // 0 on success, -1 when the text is not a JSON object or has no "Name"
    // object. Takes "SourceSelect" (true only for JSON true) before looking
    // for "Name", then the three texts of "Name", then "Repub" and
    // "OriginFromFp" (false unless JSON true).
    int Parse(const char* text, PresetRecall_s* recall);
    // 0 on success, -1 when the text is not a JSON object, lacks
    // "SourceSelect" (any value) or has no "SourceSelectParams" object.
    // "OriginFromFp" is taken before those checks. Numbers take the low 8
    // bits of a JSON integer; an absent or mistyped "ChannelGroup" gives 0.
    int ParseSourceSelectParams(const char* text, SourceSelectParam_s* params);
};
