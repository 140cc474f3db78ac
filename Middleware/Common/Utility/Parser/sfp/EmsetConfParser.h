#pragma once
// The SFP IP-flow configuration of up to four modules (a preset's
// "EmsetConfig") and the switch that turns SFP handling on.

#include "EmsetInfo.h"

#include <rapidjson/fwd.h>

#include <array>

typedef std::array<cEmsetInfo, 4> Emsets_t;

class cEmsetConfParser
{
public:
    // The process-wide configuration, created on first use; null when it
    // could not be created.
    static cEmsetConfParser* GetInstance();
    static cEmsetConfParser* Existing();
    static void DeleteInstance();

    cEmsetConfParser() = default;

    // At least one entry of the last "EmsetConfig" was read.
    bool IsValidConf() const { return mbIsValidConf; }
    bool IsSfpModuleEnabled() const { return mbIsSfpModuleEnabled; }

    // Clears validity and every record's signals; the module switch and the
    // records' slot, cage, name and validity stay.
    void ResetEmsetConfParser();
    // Resets, then fills the records from the first four entries. False when
    // value is not an array.
    bool ParseEmsetConf(const rapidjson::Value& value);
    // "AppSfpModuleConfStatus": switch off, then "Enable" when it is a bool.
    // False (nothing changed) for a null text, broken JSON or a non-object.
    bool ParseSfpModuleStatus(const char* text);

    // The first valid record for slot and cage (cage counted from 1), or null.
    const cEmsetInfo* GetEmsetInfoForSFP(uint32_t slot, uint32_t cage) const;
    const Emsets_t& GetEmsets() const { return mEmsets; }

private:
    bool mbIsValidConf = false;
    bool mbIsSfpModuleEnabled = false;
    Emsets_t mEmsets;
};
