#include "AnalogReferenceParser.h"

#include "ControlJson.h"
#include "JsonHelpers.h"

#include <exception>

bool cAnalogReferenceParser::ParseAnalogReference(const char* text)
{
    *this = cAnalogReferenceParser();
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        jsonhelpers::ReadBool(doc, "OriginFromFp", mbOriginFromFp);
        const rapidjson::Value* levels = jsonhelpers::Member(doc, "ReferenceLevel");
        if (levels == nullptr)
            return false;
        if (!levels->IsObject())
            return true;
        jsonhelpers::ReadInt(*levels, "Analog", miAnalog);
        jsonhelpers::ReadInt(*levels, "Digital", miDigital);
        return controljson::Has(*levels, "Analog");
    } catch (const std::exception&) {
        *this = cAnalogReferenceParser();
        return false;
    }
}
