/*
 * Maps an array of route numbers from a JSON text to speaker types, one entry per channel. The
 * constructor sets up left and right pairs, and a parse overwrites only the channels its array
 * covers. Routes and options are not reset between parses, so what a document leaves out carries
 * over from before.
 */
#include "JsonParseAudioSpeakerRoutes.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "PeerMessageParse.h"

#include <rapidjson/document.h>

// Indexed by the route number of the document, so the order is part of the format: 1 gives
// AST_SPEAKER_LEFT, 19 gives AST_SPEAKER_RTM.
const AudioSpeakerType_e cJsonParseAudioSpeakerRoutes::AudioSpeakerTypes[kSpeakerTypes] = {
    AST_NONE,           AST_SPEAKER_LEFT, AST_SPEAKER_RIGHT, AST_SPEAKER_CENTER,
    AST_SPEAKER_LFE,    AST_SPEAKER_LS,   AST_SPEAKER_RS,    AST_SPEAKER_BSL,
    AST_SPEAKER_BSR,    AST_SPEAKER_MS,   AST_SPEAKER_LRS,   AST_SPEAKER_RRS,
    AST_SPEAKER_LTR,    AST_SPEAKER_RTR,  AST_SPEAKER_LHP,   AST_SPEAKER_RHP,
    AST_SPEAKER_LTF,    AST_SPEAKER_RTF,  AST_SPEAKER_LTM,   AST_SPEAKER_RTM,
};

cJsonParseAudioSpeakerRoutes::cJsonParseAudioSpeakerRoutes()
{
    for (unsigned i = 0; i < kChannels; ++i)
        mSpeakerRoute[i] = i % 2 == 0 ? AST_SPEAKER_LEFT : AST_SPEAKER_RIGHT;
}

void cJsonParseAudioSpeakerRoutes::SetAudioSpeakerRoute(unsigned channel, unsigned type)
{
    if (channel < kChannels && type < kSpeakerTypes)
        mSpeakerRoute[channel] = AudioSpeakerTypes[type];
}

void cJsonParseAudioSpeakerRoutes::ReadRouteOptions(const rapidjson::Value& doc)
{
    jsonhelpers::ReadInt(doc, mqpanel::kStartIndex, miStartIndex);
    jsonhelpers::ReadInt(doc, mqpanel::kEndIndex, miEndIndex);
    controljson::ReadInt16Bits(doc, mqpanel::kSpeakerCurAssignment, miSpeakerCurAssignment);
    controljson::ReadInt16Bits(doc, mqpanel::kMeterNumber, miMeterNumber);
    controljson::ReadTrueOnly(doc, mqpanel::kDoPublish, mbDoPublish);
    controljson::ReadTrueOnly(doc, mqpanel::kIsDolbySpkrAssgn, mbIsDolbySpkrAssgn);
}

int cJsonParseAudioSpeakerRoutes::ParseAudioSpeakerTypes(const char* text,
                                                         AudioSpeakerType_e defaultType)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text) && controljson::Has(doc, mqpanel::kSpeakerRoutes)) {
        ReadRouteOptions(doc);
        if (const rapidjson::Value* routes = jsonhelpers::ArrayMember(doc, mqpanel::kSpeakerRoutes)) {
            // Stops at the shorter of the two: surplus entries are ignored, and channels past the
            // end of a short array keep their route.
            for (rapidjson::SizeType i = 0; i < kChannels && i < routes->Size(); ++i) {
                const rapidjson::Value& route = (*routes)[i];
                // Checked before the cast to unsigned, so that a negative or non-integer entry
                // reaches the default branch. With [2, -1], channel 0 gets AST_SPEAKER_RIGHT and
                // channel 1 gets defaultType, provided that is below kSpeakerTypes.
                if (route.IsInt() && route.GetInt() >= 0 &&
                    route.GetInt() < static_cast<int>(kSpeakerTypes))
                    SetAudioSpeakerRoute(i, static_cast<unsigned>(route.GetInt()));
                else if (defaultType < static_cast<int32_t>(kSpeakerTypes))
                    mSpeakerRoute[i] = defaultType;
            }
            return 1;
        }
    }
    // Also reached when the routes key is present but holds no array; the route options have then
    // been read already.
    SITE_ERROR_LIMITED("Failed to parse message setting default to %lu",
                     static_cast<unsigned long>(defaultType));
    return 0;
}
