#include "SourceKeys.h"

#include "JsonHelpers.h"
#include "Meter.h"

using namespace jsonhelpers;

bool ApplySourceKeys(const rapidjson::Value& obj, const SourceKeys_t& keys)
{
    bool type = ReadString(obj, "Type", keys.typeText);
    if (ReadString(obj, "ConnectorType", keys.connectorText))
        keys.connector = cMeter::ConvertToConnectorTypeFromString(keys.connectorText.c_str());
    ReadInt(obj, "Pair", keys.pair);
    ReadInt(obj, "InputNo", keys.inputNo);
    ReadInt(obj, "Cage", keys.cage);
    ReadInt(obj, "Slot", keys.slot);
    return type;
}
