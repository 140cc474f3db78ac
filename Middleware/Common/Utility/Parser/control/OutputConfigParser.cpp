/*
 * Resets the object, then reads two output mode texts and converts each to a number through a word
 * table. Values are stored as they are found, while the result tells only whether the three keys
 * were present, so usable members and a false result can occur together.
 */
#include "OutputConfigParser.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "MqSpeakerOptions.h"
#include "WordTable.h"

#include <exception>

namespace {

const WordValue_t<int> kOutputMuteModes[] = {
    {mqspeaker::kMutePrefade, 0},
    {mqspeaker::kMutePostfade, 1},
    {mqspeaker::kMuteAlways, 2},
};

} // namespace

int ConvertToOutputMuteModeFromString(const char* text)
{
    // The last argument is the result for a text outside the table.
    return FindWholeWord(text, kOutputMuteModes, 0);
}

bool cOutputConfigParser::ParseOutputConfig(const char* text)
{
    *this = cOutputConfigParser();
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        if (jsonhelpers::ReadString(doc, mqspeaker::kDb25, msDB25))
            miDB25Mode = ConvertToOutputMuteModeFromString(msDB25.c_str());
        // An unknown XLR text gives mode 0, but a missing or mistyped one skips the conversion and
        // leaves the default 1.
        if (jsonhelpers::ReadString(doc, mqspeaker::kXlr, msXLR))
            miXLRMode = ConvertToOutputMuteModeFromString(msXLR.c_str());
        jsonhelpers::ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        using controljson::Has;
        return Has(doc, mqspeaker::kDb25) && Has(doc, mqspeaker::kXlr) && Has(doc, mqpanel::kOriginFromFp);
    } catch (const std::exception&) {
        *this = cOutputConfigParser();
        return false;
    }
}
