/*
 * Holds the PTP values of one SFP and fills them from a JSON object, either one already parsed or
 * a text that is parsed first and then handed to the same code. Each accepted object starts from
 * the reset state, so an absent key does not keep an earlier value. The time stamp reader is
 * static because the other request classes use it on their own fields.
 */
#include "EmsetSfpPTPSettings.h"

#include "JsonHelpers.h"
#include "MqSfp.h"

#include <cstdio>
#include <iostream>

using namespace jsonhelpers;

void cEmsetSfpPTPSettings::ResetSfpPTPSettings()
{
    miCount = -1;
    miSfpCageNo = 0;
    miDomainNumber = 0;
    miDSCP = 0;
    miVlanID = 0;
    mllRequestTS = 0;
    msPTPMode.clear();
    msPTPMaster.clear();
    msGMID.clear();
}

bool cEmsetSfpPTPSettings::ReadRequestTS(const rapidjson::Value& obj, uint64_t& out)
{
    const rapidjson::Value* v = Member(obj, mqsfp::kRequestTs);
    if (v == nullptr)
        return false;
    // An integer from 0 to 18446744073709551615 passes; -5, 1.5 and "7" go on to the diagnostic.
    if (v->IsUint64()) {
        out = v->GetUint64();
        return true;
    }
    printf("\n::IsInt %d %d %d %d\n", v->IsInt() ? 1 : 0, v->IsUint() ? 1 : 0,
           v->IsInt64() ? 1 : 0, 0);
    fflush(stdout);
    return false;
}

bool cEmsetSfpPTPSettings::ParseSfpPTPSettings(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ResetSfpPTPSettings();
    ReadString(value, mqsfp::kPtpMode, msPTPMode);
    ReadString(value, mqsfp::kPtpMaster, msPTPMaster);
    ReadString(value, mqsfp::kGmid, msGMID);
    ReadInt(value, mqsfp::kDomainNumber, miDomainNumber);
    ReadInt(value, mqsfp::kDscp, miDSCP);
    ReadInt(value, mqsfp::kVlanId, miVlanID);
    ReadInt(value, mqsfp::kSfpCageNo, miSfpCageNo);
    ReadInt(value, mqsfp::kCount, miCount);
    // The result is ignored on purpose of the contract: a time stamp of the wrong type stays 0 and
    // does not fail the request.
    ReadRequestTS(value, mllRequestTS);
    return true;
}

bool cEmsetSfpPTPSettings::ParseSfpPTPSettings(const char* text)
{
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return false;
    return ParseSfpPTPSettings(static_cast<const rapidjson::Value&>(doc));
}

void cEmsetSfpPTPSettings::PrintSfpPTPSettings() const
{
    std::cout << "\n\t PTPMode : " << msPTPMode << "\n\t PTPMaster : " << msPTPMaster
              << "\n\t GMID : " << msGMID << "\n\t DomainNumber: " << miDomainNumber
              << "\n\t DSCP: " << miDSCP << "\n\t VlanID: " << miVlanID
              << "\n\t RequestTS: " << mllRequestTS << "\n\t SfpCageNo: " << miSfpCageNo
              << "\n\t Count: " << miCount << std::endl;
}
