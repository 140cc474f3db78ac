/*
 * Turns the small panel messages into member values. The parse methods share one pattern: a local
 * document is filled from the text, the wanted keys are copied straight into the members, and a
 * text that is not an object falls through to the log record, the defaults where there are some,
 * and 0. The members outlive the call, so a key missing from one message leaves the value of an
 * earlier one. The two methods that copy texts do so in a try block, because assigning a string
 * can throw.
 */
#include "JsonParseFpMessages.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqLoudnessDocuments.h"
#include "MqPanelDocuments.h"
#include "PeerMessageParse.h"

#include <exception>

using controljson::ReadTrueOnly;
using jsonhelpers::Member;
using jsonhelpers::ReadInt;
int cJsonParseFpAppMessages::ParseAppMessage(const char* text)
{
    try {
        rapidjson::Document doc;
        if (PEER_PARSE_OBJECT(doc, text)) {
            // The flag is stored before the name is checked, but a bad name still overrides it:
            // {"Show":false,"AppName":5} sets false here, then falls through to the failure path,
            // which sets true and returns 0.
            ReadTrueOnly(doc, mqpanel::kShow, mbShow);
            const rapidjson::Value* name = Member(doc, mqpanel::kAppName);
            if (name == nullptr)
                return 1;
            if (name->IsString()) {
                // The explicit length keeps a text with an embedded null character whole.
                msAppName.assign(name->GetString(), name->GetStringLength());
                return 1;
            }
        }
    } catch (const std::exception&) {
    }
    SITE_ERROR_LIMITED("Failed to parse message setting default to true");
    // Reached from a text that is not an object, from a mistyped name and from an exception;
    // msAppName is not reset here.
    mbShow = true;
    return 0;
}

int cJsonParseFpAppMessages::ParseAppSwitch(const char* text)
{
    // ParseAppMessage leaves the name alone when its key is absent, so it has to be emptied before
    // the call, not after it.
    msAppName.clear();
    return ParseAppMessage(text);
}

int cJsonParseMeterScaleInfo::ParseMeterScaleInfo(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        // The result of ReadInt is ignored: an object without a usable scale still returns 1 and
        // keeps the earlier scale. Only a text that is not an object resets it to 0.
        ReadInt(doc, mqpanel::kScale, miScale);
        return 1;
    }
    SITE_ERROR_LIMITED("Failed to parse Meter Scale Info ");
    miScale = 0;
    return 0;
}

int cJsonParseMeterNumbers::ParseMeterNumbers(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        ReadInt(doc, mqpanel::kNumMeters, miNumMeters);
        return 1;
    }
    SITE_ERROR_LIMITED("Failed to parse Meter Numbers Info ");
    miNumMeters = 0;
    return 0;
}

int cJsonParseLoudnessActivated::ParsePeerLoudnessActivate(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        ReadTrueOnly(doc, mqpanel::kLoudnessActivate, mbLoudnessActivated);
        return 1;
    }
    SITE_ERROR_LIMITED("Failed to parse Loudness Activate Message ");
    mbLoudnessActivated = false;
    return 0;
}

int cJsonParseLuClusterSelected::ParsePeerLuClusterSelected(const char* text)
{
    rapidjson::Document doc;
    // Here the key itself decides the result. {"ClusterId":"3"} returns 0 from this line, so it
    // reaches neither the log record nor the reset below.
    if (PEER_PARSE_OBJECT(doc, text))
        return ReadInt(doc, mqloudness::kClusterId, miClusterId) ? 1 : 0;
    SITE_ERROR_LIMITED("Failed to parse Loudness Cluster Selected on Meters Touch. ");
    miClusterId = 0;
    return 0;
}

int cJsonParsePeerClusterSolo::ParsePeerClusterSolo(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        ReadInt(doc, mqloudness::kClusterId, miClusterId);
        ReadTrueOnly(doc, mqpanel::kClusterSolo, mbSolo);
        // Success does not mean that both keys were there: {"ClusterId":3} returns 1 with mbSolo
        // as the previous message left it.
        return 1;
    }
    SITE_ERROR_LIMITED("Failed to parse Meter Cluster Solo ");
    miClusterId = 0;
    mbSolo = false;
    return 0;
}

int cJsonParsePeerChannelSolo::ParsePeerChannelSolo(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        ReadInt(doc, mqpanel::kChannelId, miChannelId);
        ReadTrueOnly(doc, mqpanel::kChannelSolo, mbSolo);
        return 1;
    }
    SITE_ERROR_LIMITED("Failed to parse Meter Channelo Solo ");
    miChannelId = 0;
    mbSolo = false;
    return 0;
}

int cJsonParseSourceMeterSetNum::ParseSourceMeterSetParam(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        ReadInt(doc, mqpanel::kMeterSet, miMeterSet);
        ReadTrueOnly(doc, mqpanel::kSetSourceChanConfig, mbSetSourceChanConfig);
        return 1;
    }
    SITE_ERROR_LIMITED("Failed to parse Source Meter Set message setting default to true");
    return 0;
}

int cJsonParseSourceName::ParseSourceNameParam(const char* text)
{
    try {
        rapidjson::Document doc;
        if (PEER_PARSE_OBJECT(doc, text)) {
            const rapidjson::Value* name = Member(doc, mqpanel::kSourceAppName);
            if (name == nullptr)
                return 1;
            if (name->IsString()) {
                // If the assignment throws, the string keeps its old content, so the failure path
                // has nothing to restore.
                msSourceName.assign(name->GetString(), name->GetStringLength());
                return 1;
            }
        }
    } catch (const std::exception&) {
    }
    SITE_ERROR_LIMITED("Failed to parse Source Name message setting default to true");
    return 0;
}
