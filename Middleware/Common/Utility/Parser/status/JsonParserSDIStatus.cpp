#include "JsonParserSDIStatus.h"

#include "ControlJson.h"
#include "JsonHelpers.h"

#include <exception>

using controljson::Has;
using jsonhelpers::ReadInt;

bool cJsonParserSDIStatus::ParseSDIStatus(const char* text)
{
    try {
        *this = cJsonParserSDIStatus();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        uint32_t word = 0;
        if (jsonhelpers::ReadUint(doc, "EncodedStatus", word))
            miEncodedStatus = static_cast<int32_t>(word);
        else
            ReadInt(doc, "EncodedStatus", miEncodedStatus);
        ReadInt(doc, "Slot", miSlot);
        ReadInt(doc, "Status", miStatus);
        ReadInt(doc, "Type", miType);
        jsonhelpers::ReadBool(doc, "IsVideoEnabled", mbIsVideoEnabled);
        ReadInt(doc, "ClkSrcLockStatus", miClkSrcLockStatus);
        ReadInt(doc, "HdrStatus", miHdrStatus);
        jsonhelpers::ReadString(doc, "SignalStatusStr", msSignalStatusStr);
        return Has(doc, "EncodedStatus") && Has(doc, "Slot") && Has(doc, "Status") &&
               Has(doc, "Type") && Has(doc, "IsVideoEnabled") && Has(doc, "ClkSrcLockStatus");
    } catch (const std::exception&) {
        return false;
    }
}
