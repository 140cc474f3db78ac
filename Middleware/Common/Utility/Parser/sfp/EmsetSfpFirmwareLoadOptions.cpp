#include "EmsetSfpFirmwareLoadOptions.h"

#include "EmsetSfpPTPSettings.h"
#include "JsonHelpers.h"

using namespace jsonhelpers;

void cEmsetSfpFirmwareLoadOptions::ResetSfpFirmwareLoadOptions()
{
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
    ReadInt(doc, "ElementId", miElementId);
    ReadBool(doc, "MakeDefault", mbMakeDefault);
    cEmsetSfpPTPSettings::ReadRequestTS(doc, mllRequestTS);
    ReadInt(doc, "SfpCageNo", miSfpCageNo);
    ReadInt(doc, "Count", miCount);
    return true;
}
