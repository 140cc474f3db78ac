/*
 * Turns the text of one request into typed fields. The old fields are cleared only once the text
 * has parsed as an object.
 */
#include "EmsetSfpFirmwareLoadOptions.h"

#include "EmsetSfpPTPSettings.h"
#include "JsonHelpers.h"
#include "MqSfp.h"

using namespace jsonhelpers;

void cEmsetSfpFirmwareLoadOptions::ResetSfpFirmwareLoadOptions()
{
    // With -1 a request without a count differs from one that sent 0.
    miCount = -1;
    miSfpCageNo = 0;
    miElementId = 0;
    mbMakeDefault = false;
    mllRequestTS = 0;
}

bool cEmsetSfpFirmwareLoadOptions::ParseSfpFirmwareLoadOptions(const char* text)
{
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return false;
    ResetSfpFirmwareLoadOptions();
    ReadInt(doc, mqsfp::kElementId, miElementId);
    ReadBool(doc, mqsfp::kMakeDefault, mbMakeDefault);
    cEmsetSfpPTPSettings::ReadRequestTS(doc, mllRequestTS);
    ReadInt(doc, mqsfp::kSfpCageNo, miSfpCageNo);
    ReadInt(doc, mqsfp::kCount, miCount);
    return true;
}
