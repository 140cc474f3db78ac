/*
 * Keeps the audio clock's source and fills it either from a preset's object or from a stand-alone
 * JSON text. Both ways go through ApplyClockKeys; only the stand-alone one touches the count.
 * RefusalOf is a separate check that changes nothing, so a caller has to run it before
 * ParseSysClock to keep a refused document out.
 */
#include "SystemClockSource.h"

#include "JsonHelpers.h"
#include "MqPreset.h"
#include "SourceKeys.h"
#include "WordTable.h"

using namespace jsonhelpers;

cSystemClockSource::cSystemClockSource()
{
    ResetSysClock();
}

void cSystemClockSource::ResetSysClock()
{
    mSysClockType = SCT_NONE;
    mSysClockConnectorType = SIOCT_NONE;
    miSysClockSlot = 0;
    miSysClockCage = 0;
    miSysClockInputNo = 0;
    miSysClockPair = 0;
    miCount = -1;
    msSysClockType.clear();
}

void cSystemClockSource::ApplyClockKeys(const rapidjson::Value& obj)
{
    // The order must match SourceKeys_t, as the references are bound by position.
    SourceKeys_t keys{msSysClockType,  msSysClockConnectorType, mSysClockConnectorType,
                      miSysClockPair,  miSysClockInputNo,       miSysClockCage,
                      miSysClockSlot};
    if (ApplySourceKeys(obj, keys))
        mSysClockType = ConvertToSysClockTypeFromString(msSysClockType.c_str());
}

bool cSystemClockSource::ParseSysClock(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ApplyClockKeys(value);
    return true;
}

bool cSystemClockSource::ParseSysClock(const char* text)
{
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return false;
    ApplyClockKeys(doc);
    // Cleared first, so a document without a count does not keep the previous one's.
    miCount = -1;
    ReadInt(doc, mqpreset::kCount, miCount);
    return true;
}

namespace {

// The words of the clock's types, searched as substrings in this order.
constexpr WordValue_t<SystemClockType_e> kClockWords[] = {
    {"None", SCT_NONE},
    {"Internal", SCT_INTERNAL},
    {"Analog", SCT_INTERNAL},
    {"AES", SCT_AES},
    {"Dolby", SCT_INTERNAL},
    {"TOSLINK", SCT_TOSLINK},
    {"VEXA350", SCT_INTERNAL},
    {"VoIP.MPEG", SCT_INTERNAL},
    {"MADI", SCT_MADI},
    {"AoIP", SCT_AOIP},
    {"ASI", SCT_INTERNAL},
    {"SDI", SCT_SDI},
    {"ST-2022", SCT_SDI},
    {"ST-2110", SCT_SDI},
};

} // namespace

const char* cSystemClockSource::RefusalOf(const char* text)
{
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return nullptr;
    if (!HoldsSourceKey(doc))
        return "it names no clock source";
    const rapidjson::Value* type = Member(doc, mqpreset::kType);
    // SCT_UNKNOWN appears nowhere in the table, so as the fallback it shows that no word matched.
    // SCT_INTERNAL could not, since "Analog" and others map to it.
    if (type != nullptr && type->IsString() &&
        FindFirstWord(type->GetString(), kClockWords, SCT_UNKNOWN) == SCT_UNKNOWN)
        return "its type is none of the clock's";
    int cage = 0;
    // Cages 0 to 4 pass and 5 is refused; a cage that cannot be read as an int is not judged.
    if (ReadInt(doc, mqpreset::kCage, cage) && (cage < 0 || cage > kSourceCages))
        return "its cage names no input";
    return nullptr;
}

SystemClockType_e cSystemClockSource::ConvertToSysClockTypeFromString(const char* text)
{
    return FindFirstWord(text, kClockWords, SCT_INTERNAL);
}
