/*
 * Updates a mute mask bit by bit from an array, and a video flag from a single boolean. Both
 * methods work on members that persist between calls, so the mask is changed in place rather than
 * rebuilt, and both fall back to the caller's default when the key they need is missing or
 * mistyped.
 */
#include "JsonParseMute.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "PeerMessageParse.h"

#include <rapidjson/document.h>

#include <algorithm>

int cJsonParseMute::ParseMutes(const char* text, unsigned long defaultMask)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        // The indexes are stored before the array is looked up, so they stay changed even if the
        // mask then falls back to the default.
        jsonhelpers::ReadInt(doc, mqpanel::kStartIndex, miStartIndex);
        jsonhelpers::ReadInt(doc, mqpanel::kEndIndex, miEndIndex);
        if (const rapidjson::Value* mutes = jsonhelpers::ArrayMember(doc, mqpanel::kMuteSettings)) {
            // Shifting 1u by 32 or more is undefined, so a larger mute count is cut to the mask
            // width.
            const uint32_t count = std::min(muMuteCount, kMaxMuteCount);
            // With a count of 4, an earlier mask of 0 and the array [0,1,"x"], bits 1 and 3 end up
            // set, giving 0xA: bit 2 is kept and channel 3 lies beyond the array. Bits from the
            // count upwards are untouched.
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t bit = 1u << i;
                if (i >= mutes->Size())
                    muMuteMask |= bit;
                else if (!controljson::IsInteger((*mutes)[i]))
                    continue;
                else if ((*mutes)[i].IsUint64() && (*mutes)[i].GetUint64() == 0)
                    muMuteMask &= ~bit;
                else
                    muMuteMask |= bit;
            }
            return 1;
        }
    }
    SITE_ERROR_LIMITED("Failed to parse message setting default to %lu", defaultMask);
    muMuteMask = static_cast<uint32_t>(defaultMask);
    return 0;
}

int cJsonParseMute::ParseSwitchVideo(const char* text, bool defaultFlag)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        const rapidjson::Value* show = jsonhelpers::Member(doc, mqpanel::kShowVideo);
        if (show != nullptr && show->IsBool()) {
            mbHideVideo = !show->GetBool();
            return 1;
        }
    }
    mbHideVideo = defaultFlag;
    SITE_ERROR_LIMITED("Failed to parse message ShowVideo");
    return 0;
}
