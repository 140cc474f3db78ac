/*
 * Turns Dolby zoom and meter control messages into the parser object's own members, returning 1
 * for a usable main key and 0 otherwise. ParseDolbyZoom resets the per-message members, puts the
 * pair through ApplyPairRule and hands the document to ReadZoomSource for the other keys. The
 * single-key messages reset nothing first. The channel count must be set before a zoom message is
 * parsed, since a stored pair is not checked again when the count changes.
 */
#include "JsonParseCodecviewZoom.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqDolbyZoom.h"
#include "MqPanelDocuments.h"
#include "PeerMessageParse.h"

#include <rapidjson/document.h>

using controljson::ReadNonNegativeInt;
namespace {

// Compares all 64 bits before narrowing: 4294967297 matches no case, whereas cut to 32 bits it
// would be 1, which is SIOCT_BNC.
SysIOConnectorType_e AcceptedConnector(int64_t value)
{
    switch (value) {
    case SIOCT_BNC:
    case SIOCT_SFP:
    case SIOCT_OPTICAL:
    case SIOCT_HD15:
        return static_cast<SysIOConnectorType_e>(value);
    default:
        return SIOCT_NONE;
    }
}

SysInputType_e AcceptedInput(int64_t value)
{
    switch (value) {
    case SIT_SDI:
    case SIT_AES:
    case SIT_TOSLINK:
        return static_cast<SysInputType_e>(value);
    default:
        return SIT_NONE;
    }
}

} // namespace

// The sign check comes first because the cast would turn -2 into a huge count. Halving the count,
// not doubling the pair, avoids overflow for large pairs: 9 channels give 9 / 2 = 4, so pair 4
// stays and 5 gives -1.
int32_t cJsonParseCodecviewZoom::ApplyPairRule(uint64_t pair) const
{
    if (miChannelCount < 0 || pair > static_cast<uint64_t>(miChannelCount) / 2)
        return -1;
    return static_cast<int32_t>(pair);
}

// Keys that are absent or unusable leave their member alone, so this relies on the reset in
// ParseDolbyZoom.
void cJsonParseCodecviewZoom::ReadZoomSource(const rapidjson::Value& doc)
{
    ReadNonNegativeInt(doc, mqdolbyzoom::kInputSrcIndex, miInputSrcIndex);
    ReadNonNegativeInt(doc, mqdolbyzoom::kSourcePair, miSourcePair);
    ReadNonNegativeInt(doc, mqdolbyzoom::kPreambleStats, miPreambleStats);
    uint64_t bits = 0;
    // Signed view of the integer: a negative number is no accepted value.
    if (controljson::ReadIntegerBits(doc, mqdolbyzoom::kConnectorType, bits))
        mConnectorType = AcceptedConnector(static_cast<int64_t>(bits));
    if (controljson::ReadIntegerBits(doc, mqdolbyzoom::kInputType, bits))
        mInputType = AcceptedInput(static_cast<int64_t>(bits));
    jsonhelpers::ReadBool(doc, mqdolbyzoom::kIsClckSrcLocked, mbIsClckSrcLocked);
}

int cJsonParseCodecviewZoom::ParseDolbyZoom(const char* text, unsigned long defaultPair)
{
    miPair = -1;
    miInputSrcIndex = -1;
    miSourcePair = -1;
    miPreambleStats = -1;
    mConnectorType = SIOCT_NONE;
    mInputType = SIT_NONE;
    mbIsClckSrcLocked = false;

    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text)) {
        int result = 0;
        uint64_t pair = 0;
        // A result of 1 does not mean the pair was kept: 9 with 16 channels returns 1 and leaves
        // miPair at -1.
        if (jsonhelpers::ReadUint64(doc, mqdolbyzoom::kPair, pair)) {
            miPair = ApplyPairRule(pair);
            result = 1;
        }
        ReadZoomSource(doc);
        return result;
    }
    // Reached only when the text is not a JSON object. An object without a usable "Pair" has
    // already returned 0 with miPair at -1, not the default.
    SITE_ERROR_LIMITED("Failed to parse message setting default to %lu", defaultPair);
    miPair = ApplyPairRule(defaultPair);
    return 0;
}

// Here a bad key takes the default just as a bad document does.
int cJsonParseCodecviewZoom::ParseControlInt(const char* text, const char* key,
                                             unsigned defaultValue, int32_t& member)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text, peermsg::InvalidRecord::Upper) &&
        jsonhelpers::ReadInt(doc, key, member))
        return 1;
    SITE_ERROR_LIMITED("Failed to parse message setting default to %u", defaultValue);
    member = static_cast<int32_t>(defaultValue);
    return 0;
}

int cJsonParseCodecviewZoom::ParseDolbyEProgramNum(const char* text, unsigned defaultProgramme)
{
    return ParseControlInt(text, mqpanel::kDeProgramSelect, defaultProgramme, miProgramme);
}

int cJsonParseCodecviewZoom::ParseDolbyED2Presentation(const char* text,
                                                       unsigned defaultPresentation)
{
    return ParseControlInt(text, mqpanel::kEd2PresentationSelect, defaultPresentation, miPresentation);
}

// A refusal leaves mbLoudnessReset as it was, so the result, not the flag, tells whether this
// message asked for a reset.
int cJsonParseCodecviewZoom::ParseDolbyLoudnessRstMsg(const char* text)
{
    rapidjson::Document doc;
    if (PEER_PARSE_OBJECT(doc, text, peermsg::InvalidRecord::Upper)) {
        const rapidjson::Value* reset = jsonhelpers::Member(doc, mqpanel::kLoudnessReset);
        if (reset != nullptr && reset->IsBool()) {
            mbLoudnessReset = true;
            return 1;
        }
    }
    SITE_ERROR_LIMITED("Failed to parse message setting default to ");
    return 0;
}
