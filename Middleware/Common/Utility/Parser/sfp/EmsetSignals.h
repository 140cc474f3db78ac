#pragma once
// The signal settings of one SFP ("Signals"): reference, PTP settings and
// six primary flows filled by position.

#include "EmsetPrimaryFlow.h"
#include "EmsetReference.h"
#include "EmsetSfpPTPSettings.h"

#include <rapidjson/fwd.h>

#include <array>

typedef std::array<cEmsetPrimaryFlow, EmsetFlow_MAX> Flows_t;

class cEmsetSignals : public cEmsetReference, public cEmsetSfpPTPSettings
{
public:
    // True only when at least one flow element parsed, "Reference" is an
    // object and "PTP" is an object. "Primary" elements beyond six are ignored.
    bool ParseSignals(const rapidjson::Value& value);
    void ResetEmsetSignals();

    // The first flow of that kind, enabled or not; null for kinds above
    // EmsetFlow_ANCILLARY or when no flow has that kind.
    const cEmsetPrimaryFlow* GetPrimaryFlow(EmsetFlow_e type) const;
    const Flows_t& GetFlows() const { return mFlows; }

private:
    Flows_t mFlows;
};
