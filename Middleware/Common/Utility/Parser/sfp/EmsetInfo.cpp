#include "EmsetInfo.h"

#include "JsonHelpers.h"

using namespace jsonhelpers;

bool cEmsetInfo::ParseEmsetInfo(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadUint(value, "Slot", mlSlot);
    ReadUint(value, "Cage", mlCage);
    ReadString(value, "DisplayName", msDisplayName);
    const rapidjson::Value* signals = Member(value, "Signals");
    if (signals == nullptr)
        return false;
    mbIsValidConf = ParseSignals(*signals);
    return true;
}
