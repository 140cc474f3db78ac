/*
 * Extracts recall details from a preset document into a record owned by the caller. Both parse
 * methods go through ParsePreset, which covers a null record and bad JSON with one console line,
 * and then look for the nested object they need. Fields are written as they are read, so a -1
 * result can leave some already changed.
 */
#include "JsonParseWebRecall.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "MqPreset.h"

using controljson::CopyStringMember;
using controljson::PrintFailure;
using controljson::ReadTrueOnly;

namespace {

// Stores the low 8 bits of a JSON integer member; false when there is none.
bool ReadByte(const rapidjson::Value& obj, const char* key, uint8_t& out)
{
    uint64_t bits = 0;
    if (!controljson::ReadIntegerBits(obj, key, bits))
        return false;
    // Larger numbers wrap instead of failing: 258 is stored as 2.
    out = static_cast<uint8_t>(bits & 0xFFu);
    return true;
}

bool ParsePreset(rapidjson::Document& doc, const char* text, bool valid)
{
    // The callers pass their null check of the record as valid; when it is false the text is not
    // parsed at all.
    if (valid && jsonhelpers::ParseObject(doc, text))
        return true;
    PrintFailure("Preset json string did not contain a valid Meter set.");
    return false;
}

} // namespace

int cJsonParseWebRecall::Parse(const char* text, PresetRecall_s* recall)
{
    rapidjson::Document doc;
    if (!ParsePreset(doc, text, recall != nullptr))
        return -1;
    // Stored ahead of the name check, so the flag reaches the caller even when a document without
    // names then ends in -1.
    ReadTrueOnly(doc, mqpreset::kSourceSelect, recall->SourceSelect);
    const rapidjson::Value* name = jsonhelpers::ObjectMember(doc, mqpreset::kName);
    if (name == nullptr) {
        PrintFailure("There is no Name Object for Parsing. ");
        return -1;
    }
    CopyStringMember(*name, mqpreset::kGroupName, recall->Group);
    CopyStringMember(*name, mqpreset::kProgramName, recall->Program);
    CopyStringMember(*name, mqpreset::kPresetName, recall->Preset);
    // IsTrue assigns on every successful parse, so an absent key clears these two flags, whereas
    // ReadTrueOnly above leaves SourceSelect alone when its key is absent.
    recall->Repub = controljson::IsTrue(doc, mqpreset::kRepub);
    recall->OriginFromFp = controljson::IsTrue(doc, mqpanel::kOriginFromFp);
    return 0;
}

int cJsonParseWebRecall::ParseSourceSelectParams(const char* text, SourceSelectParam_s* params)
{
    rapidjson::Document doc;
    if (!ParsePreset(doc, text, params != nullptr))
        return -1;
    ReadTrueOnly(doc, mqpanel::kOriginFromFp, params->OriginFromFp);
    // Only presence counts, so a SourceSelect of false passes too.
    if (!controljson::Has(doc, mqpreset::kSourceSelect)) {
        PrintFailure("Source not Select. ");
        return -1;
    }
    const rapidjson::Value* source = jsonhelpers::ObjectMember(doc, mqpreset::kSourceSelectParams);
    if (source == nullptr) {
        PrintFailure("There is no Source Select Params Object for Parsing. ");
        return -1;
    }
    ReadByte(*source, mqpreset::kCage, params->Cage);
    CopyStringMember(*source, mqpreset::kConnectorType, params->ConnectorType);
    ReadByte(*source, mqpreset::kInputNo, params->InputNo);
    CopyStringMember(*source, mqpreset::kInputType, params->InputType);
    ReadByte(*source, mqpreset::kSlot, params->Slot);
    // The channel group is the one number reset when it cannot be read; cage, input number and
    // slot keep what the caller's record held.
    if (!ReadByte(*source, mqpreset::kChannelGroup, params->ChannelGroup))
        params->ChannelGroup = 0;
    return 0;
}
