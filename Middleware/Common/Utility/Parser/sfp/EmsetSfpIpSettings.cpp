/*
 * Parses one address request into strings and mirrors each address received into a fixed-size
 * record. The setters change the strings alone, so the record reflects the last parse or reset.
 */
#include "EmsetSfpIpSettings.h"

#include "EmsetSfpPTPSettings.h"
#include "JsonHelpers.h"
#include "MqSfp.h"

#include <cstring>

using namespace jsonhelpers;

void cEmsetSfpIpSettings::ResetSfpIpSettings()
{
    miCount = -1;
    miSfpCageNo = 0;
    mllRequestTS = 0;
    msIP.clear();
    msGateway.clear();
    msNetmask.clear();
    // Without this, an address missing from the next request would survive in the record. It also
    // gives Dns and IsDHCP their zero values.
    memset(&mIpConfig, 0, sizeof(mIpConfig));
}

bool cEmsetSfpIpSettings::ParseSfpIpSettings(const char* text)
{
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return false;
    ResetSfpIpSettings();
    if (ReadString(doc, mqsfp::kIp, msIP))
        CopyText(mIpConfig.IpAddress, msIP.c_str());
    if (ReadString(doc, mqsfp::kGateway, msGateway))
        CopyText(mIpConfig.Gateway, msGateway.c_str());
    if (ReadString(doc, mqsfp::kNetmask, msNetmask))
        CopyText(mIpConfig.Netmask, msNetmask.c_str());
    cEmsetSfpPTPSettings::ReadRequestTS(doc, mllRequestTS);
    ReadInt(doc, mqsfp::kSfpCageNo, miSfpCageNo);
    ReadInt(doc, mqsfp::kCount, miCount);
    return true;
}
