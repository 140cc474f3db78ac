/*
 * Turns a JSON text into the two reference levels and the origin flag. The object is reset before
 * reading and again after an exception, so no half-read values stay behind one.
 */
#include "AnalogReferenceParser.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "MqSpeakerOptions.h"

#include <exception>

bool cAnalogReferenceParser::ParseAnalogReference(const char* text)
{
    *this = cAnalogReferenceParser();
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        // Read ahead of the level checks, so the flag is stored even when a missing
        // "ReferenceLevel" then returns false.
        jsonhelpers::ReadBool(doc, mqpanel::kOriginFromFp, mbOriginFromFp);
        const rapidjson::Value* levels = jsonhelpers::Member(doc, mqspeaker::kReferenceLevel);
        if (levels == nullptr)
            return false;
        if (!levels->IsObject())
            return true;
        jsonhelpers::ReadInt(*levels, mqspeaker::kAnalog, miAnalog);
        jsonhelpers::ReadInt(*levels, mqspeaker::kDigital, miDigital);
        return controljson::Has(*levels, mqspeaker::kAnalog);
    } catch (const std::exception&) {
        *this = cAnalogReferenceParser();
        return false;
    }
}
