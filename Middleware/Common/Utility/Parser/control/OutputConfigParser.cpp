#include "OutputConfigParser.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "WordTable.h"

#include <exception>

namespace {

const WordValue_t<int> kOutputMuteModes[] = {
    {"Prefade", 0},
    {"Postfade", 1},
    {"AlwaysMute", 2},
};

} // namespace

int ConvertToOutputMuteModeFromString(const char* text)
{
    return FindWholeWord(text, kOutputMuteModes, 0);
}

bool cOutputConfigParser::ParseOutputConfig(const char* text)
{
    *this = cOutputConfigParser();
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        if (jsonhelpers::ReadString(doc, "DB25", msDB25))
            miDB25Mode = ConvertToOutputMuteModeFromString(msDB25.c_str());
        if (jsonhelpers::ReadString(doc, "XLR", msXLR))
            miXLRMode = ConvertToOutputMuteModeFromString(msXLR.c_str());
        jsonhelpers::ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        using controljson::Has;
        return Has(doc, "DB25") && Has(doc, "XLR") && Has(doc, mqpanel::kOriginFromFp);
    } catch (const std::exception&) {
        *this = cOutputConfigParser();
        return false;
    }
}
