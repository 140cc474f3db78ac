#pragma once
// The IP-flow configuration of one SFP: one entry of a preset's "EmsetConfig".
// Slot, cage, display name and validity survive the configuration reset.

#include "EmsetSignals.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

class cEmsetInfo : public cEmsetSignals
{
public:
    cEmsetInfo() = default;

    // Slot of the board that holds the SFP (0 = main board).
    uint32_t GetSlot() const { return mlSlot; }
    void SetSlot(uint32_t slot) { mlSlot = slot; }
    // Counted from 1.
    uint32_t GetCage() const { return mlCage; }
    void SetCage(uint32_t cage) { mlCage = cage; }
    const char* GetDisplayName() const { return msDisplayName.c_str(); }
    void SetDisplayName(const char* name) { msDisplayName = name != nullptr ? name : ""; }
    // The entry's "Signals" parsed with success.
    bool IsValidConf() const { return mbIsValidConf; }

    // False when value is not an object or has no "Signals"; otherwise true,
    // with the validity taken from the signals.
    bool ParseEmsetInfo(const rapidjson::Value& value);

private:
    bool mbIsValidConf = false;
    uint32_t mlSlot = 0;
    uint32_t mlCage = 0;
    std::string msDisplayName;
};
