#include "SourceKeys.h"

#include "JsonHelpers.h"
#include "Meter.h"
#include "MqPreset.h"

using namespace jsonhelpers;

bool ApplySourceKeys(const rapidjson::Value& obj, const SourceKeys_t& keys)
{
    bool type = ReadString(obj, mqpreset::kType, keys.typeText);
    if (ReadString(obj, mqpreset::kConnectorType, keys.connectorText))
        keys.connector = cMeter::ConvertToConnectorTypeFromString(keys.connectorText.c_str());
    ReadInt(obj, mqpreset::kPair, keys.pair);
    ReadInt(obj, mqpreset::kInputNo, keys.inputNo);
    ReadInt(obj, mqpreset::kCage, keys.cage);
    ReadInt(obj, mqpreset::kSlot, keys.slot);
    return type;
}
