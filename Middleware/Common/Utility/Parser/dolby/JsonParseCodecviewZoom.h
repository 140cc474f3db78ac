#pragma once
// Parser of the Dolby zoom pair ("DolbyZoomPair" from the peers,
// "AppDolbyZoomPair" from the application server) and of the single-key
// control messages of the Dolby meter program ("DeProgramSelect",
// "ED2PresentationSelect", "LoudnessReset"). The object is its own result
// record, used from its owner's thread only. Syntax errors and failures are
// logged at Error level as in JsonParseFpMessages.h; nothing is thrown.

#include "LogSite.h"
#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <cstdint>

class cJsonParseCodecviewZoom : public cLogSite<cJsonParseCodecviewZoom>
{
public:
    // Resets the per-message members first (pair, input source index, source
    // pair, preamble status -1; connector and input type NONE; clock lock
    // false). Returns 1 when "Pair" is a non-negative integer, stored by the
    // pair rule; the other keys are read whatever "Pair" held. On failure
    // (null, invalid text, not an object) the default pair goes through the
    // same rule.
    int ParseDolbyZoom(const char* text, unsigned long defaultPair);
    // "DeProgramSelect" / "ED2PresentationSelect": 1 when an integer was
    // taken; otherwise the member becomes the default and the result is 0.
    int ParseDolbyEProgramNum(const char* text, unsigned defaultProgramme);
    int ParseDolbyED2Presentation(const char* text, unsigned defaultPresentation);
    // "LoudnessReset" true or false sets the loudness reset member to true
    // and returns 1; anything else returns 0.
    int ParseDolbyLoudnessRstMsg(const char* text);

    int32_t miPresentation = 0;
    int32_t miProgramme = 0;
    bool mbLoudnessReset = true;
    int32_t miPair = -1;
    int32_t miChannelCount = 16; // set by the owner
    int32_t miInputSrcIndex = -1;
    int32_t miSourcePair = -1;
    int32_t miPreambleStats = -1;
    SysIOConnectorType_e mConnectorType = SIOCT_NONE;
    SysInputType_e mInputType = SIT_NONE;
    bool mbIsClckSrcLocked = false;

private:
    // A pair p is kept when 2 * p is at most the channel count, else -1.
    int32_t ApplyPairRule(uint64_t pair) const;
    void ReadZoomSource(const rapidjson::Value& doc);
    int ParseControlInt(const char* text, const char* key, unsigned defaultValue,
                        int32_t& member);
};
