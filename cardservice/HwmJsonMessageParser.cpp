/*
 * Turns the main board's JSON texts into plain values for cJsonParser's handlers. Both status
 * readers share ReadObjectUint and differ only in the key, while the meter map walks a root array
 * itself. No state is kept between calls.
 */
#include "cardservice/HwmJsonMessageParser.h"

#include "cardservice/CreationError.h"
#include "JsonHelpers.h"
#include "MqCardStatus.h"
#include "MqStreamingStatus.h"

namespace cardd {

cHwmJsonMessageParser* cHwmJsonMessageParser::GetInstance()
{
    return cSingleton<cHwmJsonMessageParser>::GetOrCreate([] { return new cHwmJsonMessageParser(); },
                                                          PrintCreationException);
}

cHwmJsonMessageParser* cHwmJsonMessageParser::Existing() { return cSingleton<cHwmJsonMessageParser>::Existing(); }

void cHwmJsonMessageParser::DeleteInstance() { cSingleton<cHwmJsonMessageParser>::Delete(); }

namespace {

bool ReadObjectUint(const char* json, const char* key, uint32_t& out)
{
    rapidjson::Document doc;
    return jsonhelpers::ParseObject(doc, json) && jsonhelpers::ReadUint(doc, key, out);
}

} // namespace

bool cHwmJsonMessageParser::ParseClockSignalStatus(const char* json, uint32_t& status) const
{
    return ReadObjectUint(json, mqstreaming::kClockSignalStatus, status);
}

bool cHwmJsonMessageParser::ParseGlblSrcStatus(const char* json, uint32_t& status) const
{
    return ReadObjectUint(json, mqcardstatus::kStatus, status);
}

bool cHwmJsonMessageParser::ParseDispMtrs2FpgaMtrs(const char* json, int32_t (&meters)[kMaxMeters],
                                                   int& count) const
{
    rapidjson::Document doc;
    if (!jsonhelpers::Parse(doc, json) || !doc.IsArray())
        return false;
    int taken = 0;
    // Elements are gathered here first, so a bad one midway leaves the caller's meters untouched
    // while count becomes 0.
    int32_t values[kMaxMeters] = {};
    for (const rapidjson::Value& v : doc.GetArray()) {
        // Elements past the 16th are not looked at, so a wrong kind there does not fail the map.
        if (taken == kMaxMeters)
            break;
        if (!v.IsInt()) {
            count = 0;
            return false;
        }
        values[taken++] = v.GetInt();
    }
    for (int i = 0; i < taken; ++i)
        meters[i] = values[i];
    count = taken;
    // Three integers are still copied, with count 3, but give false; eight give true. OnMeterMap
    // passes the array on either way.
    return taken > 7;
}

} // namespace cardd
