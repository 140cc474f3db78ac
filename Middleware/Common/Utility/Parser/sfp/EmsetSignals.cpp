/*
 * Fills the flow slots, the reference and the PTP settings from one JSON object and finds flows by
 * kind. ParseSignals does not touch slots beyond the elements received, so their earlier content
 * stays unless ResetEmsetSignals ran before.
 */
#include "EmsetSignals.h"

#include "JsonHelpers.h"
#include "MqSfp.h"

#include <rapidjson/document.h>

using namespace jsonhelpers;

void cEmsetSignals::ResetEmsetSignals()
{
    for (cEmsetPrimaryFlow& flow : mFlows)
        flow.ResetEmsetPrimaryFlow();
    ResetReference();
    ResetSfpPTPSettings();
}

bool cEmsetSignals::ParseSignals(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    bool flows = false;
    const rapidjson::Value* flowsObject = ObjectMember(value, mqsfp::kFlows);
    const rapidjson::Value* primary = flowsObject ? ArrayMember(*flowsObject, mqsfp::kPrimary) : nullptr;
    if (primary != nullptr) {
        rapidjson::SizeType count = primary->Size();
        // The parse call stands left of the ||, so it runs for each element even after one has
        // succeeded.
        for (rapidjson::SizeType i = 0; i < count && i < mFlows.size(); ++i)
            flows = mFlows[i].ParsePrimaryFlow((*primary)[i]) || flows;
    }
    bool reference = false;
    if (const rapidjson::Value* ref = ObjectMember(value, mqsfp::kReference))
        reference = ParseReference(*ref);
    const rapidjson::Value* ptp = ObjectMember(value, mqsfp::kPtp);
    if (ptp == nullptr)
        return false;
    // PTP is parsed first in this expression, so its values are applied even when flows or
    // reference are false.
    return ParseSfpPTPSettings(*ptp) && flows && reference;
}

const cEmsetPrimaryFlow* cEmsetSignals::GetPrimaryFlow(EmsetFlow_e type) const
{
    if (type < EmsetFlow_VIDEO || type >= EmsetFlow_MAX)
        return nullptr;
    for (const cEmsetPrimaryFlow& flow : mFlows)
        if (flow.GetFlowType() == type)
            return &flow;
    return nullptr;
}
