/*
 * Copies the source keys shared by several preset objects into the caller's own fields, and can
 * tell beforehand whether there is anything to copy. The keys struct holds references, so writing
 * through it changes the caller directly.
 */
#include "SourceKeys.h"

#include "JsonHelpers.h"
#include "Meter.h"
#include "MqPreset.h"

using namespace jsonhelpers;

bool ApplySourceKeys(const rapidjson::Value& obj, const SourceKeys_t& keys)
{
    // Only the text is stored, because clock and input types convert differently.
    bool type = ReadString(obj, mqpreset::kType, keys.typeText);
    if (ReadString(obj, mqpreset::kConnectorType, keys.connectorText))
        keys.connector = cMeter::ConvertToConnectorTypeFromString(keys.connectorText.c_str());
    ReadInt(obj, mqpreset::kPair, keys.pair);
    ReadInt(obj, mqpreset::kInputNo, keys.inputNo);
    ReadInt(obj, mqpreset::kCage, keys.cage);
    ReadInt(obj, mqpreset::kSlot, keys.slot);
    return type;
}

bool HoldsSourceKey(const rapidjson::Value& obj)
{
    // Tests presence and JSON type together, so a number under a text key does not count.
    const auto text = [&obj](const char* key) {
        const rapidjson::Value* m = Member(obj, key);
        return m != nullptr && m->IsString();
    };
    const auto number = [&obj](const char* key) {
        const rapidjson::Value* m = Member(obj, key);
        return m != nullptr && m->IsInt();
    };
    return text(mqpreset::kType) || text(mqpreset::kConnectorType) || number(mqpreset::kPair) ||
           number(mqpreset::kInputNo) || number(mqpreset::kCage) || number(mqpreset::kSlot);
}
