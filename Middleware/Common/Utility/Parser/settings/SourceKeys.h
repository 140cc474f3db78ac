#pragma once
// The six keys that the clock, Dolby and video source objects of a preset
// share: "Type", "ConnectorType", "Pair", "InputNo", "Cage", "Slot".

#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <string>

// The unit's inputs sit in cages 1 to 4 (the main board's four SFP cages;
// BNC and optical inputs in cages 1 to 3); 0 is an input without a cage.
constexpr int kSourceCages = 4;

struct SourceKeys_t
{
    std::string& typeText;
    std::string& connectorText;
    SysIOConnectorType_e& connector;
    int& pair;
    int& inputNo;
    int& cage;
    int& slot;
};

// Applies the keys present with their types, in the order above; the
// connector text is converted into connector. Returns whether "Type" was a
// string (the caller converts typeText with its own converter).
bool ApplySourceKeys(const rapidjson::Value& obj, const SourceKeys_t& keys);

// Whether obj holds any of the six keys with its type: whether
// ApplySourceKeys would apply anything.
bool HoldsSourceKey(const rapidjson::Value& obj);
