/*
 * Fills the record from one gain message: the text is parsed into a local document, then the keys
 * are read one by one, so a mistyped value does not stop the later ones. The gain array comes
 * last, and a message without it still succeeds.
 */
#include "JsonParseChannelGain.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "PeerMessageParse.h"

#include <rapidjson/document.h>

int cJsonParseChannelGain::ParseChannelGain(const char* text)
{
    rapidjson::Document doc;
    if (!PEER_PARSE_OBJECT(doc, text)) {
        SITE_ERROR_LIMITED("Failed to parse message setting default to %lu", 0ul);
        return 0;
    }
    jsonhelpers::ReadInt(doc, mqpanel::kStartIndex, miStartIndex);
    jsonhelpers::ReadInt(doc, mqpanel::kEndIndex, miEndIndex);
    controljson::ReadInt16Bits(doc, mqpanel::kMeterNumber, miMeterNumber);
    controljson::ReadInt16Bits(doc, mqpanel::kChannelGainDb, miChannelGainDB);
    controljson::ReadTrueOnly(doc, mqpanel::kDoPublish, mbDoPublish);
    controljson::ReadTrueOnly(doc, mqpanel::kChannelGainFlag, mbChannelGainFlag);
    if (const rapidjson::Value* gains = jsonhelpers::ArrayMember(doc, mqpanel::kChannelGain)) {
        for (rapidjson::SizeType i = 0; i < kChannels && i < gains->Size(); ++i) {
            const rapidjson::Value& gain = (*gains)[i];
            // GetInt needs a value that passed IsInt, so the type test comes first. 12 is stored
            // as it is; 13, -61 and 3.5 store 0, replacing the channel's earlier gain.
            const bool inRange = gain.IsInt() && gain.GetInt() >= kMinGainDb &&
                                 gain.GetInt() <= kMaxGainDb;
            mChannelGain[i] = inRange ? static_cast<int16_t>(gain.GetInt()) : 0;
        }
    }
    return 1;
}
