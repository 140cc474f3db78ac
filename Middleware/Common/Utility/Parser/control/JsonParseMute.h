#pragma once
// Parser of the mute mask ("FpReqMuteSettings") and of the video switch
// ("FpSwitchVideo"). The object is its own result record, used from its
// owner's thread only. Syntax errors and failures are logged at Error level
// as in JsonParseFpMessages.h; nothing is thrown.

#include "LogSite.h"

#include <cstdint>

class cJsonParseMute : public cLogSite<cJsonParseMute>
{
public:
    static constexpr uint32_t kMaxMuteCount = 32; // bits of the mask

    // Returns 1 when "MuteSettings" is an array: for each channel i below the
    // mute count (at most 32 are used), an element 0 clears bit i, another
    // integer sets it, a non-integer leaves it, and a channel beyond the
    // array counts as muted. "StartIndex" and "EndIndex" are taken when
    // integers. Otherwise the mask becomes the low 32 bits of defaultMask and
    // the result is 0.
    int ParseMutes(const char* text, unsigned long defaultMask);
    // "ShowVideo" true or false sets the hide-video flag to its negation and
    // returns 1; otherwise the flag becomes defaultFlag and the result is 0.
    int ParseSwitchVideo(const char* text, bool defaultFlag);

    uint32_t muMuteMask = 0xFFFFFFFFu; // bit i set = channel i muted
    uint32_t muMuteCount = 16;         // channels the mask covers, set by the owner
    int32_t miStartIndex = 0;
    int32_t miEndIndex = 0;
    bool mbHideVideo = true;
};
