/*
 * Fills one SFP record from its JSON entry and leaves the flows to ParseSignals, whose result
 * becomes the record's validity.
 */
#include "EmsetInfo.h"

#include "JsonHelpers.h"
#include "MqPreset.h"
#include "MqSfp.h"

using namespace jsonhelpers;

bool cEmsetInfo::ParseEmsetInfo(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    // Stored before "Signals" is looked up, so they change even when false is returned.
    ReadUint(value, mqpreset::kSlot, mlSlot);
    ReadUint(value, mqpreset::kCage, mlCage);
    ReadString(value, mqsfp::kDisplayName, msDisplayName);
    const rapidjson::Value* signals = Member(value, mqsfp::kSignals);
    if (signals == nullptr)
        return false;
    mbIsValidConf = ParseSignals(*signals);
    return true;
}
