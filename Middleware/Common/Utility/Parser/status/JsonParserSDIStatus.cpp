#include "JsonParserSDIStatus.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqSignalStatus.h"

#include <exception>

using controljson::Has;
using jsonhelpers::ReadInt;
using namespace mqsignal;

bool cJsonParserSDIStatus::ParseSDIStatus(const char* text)
{
    try {
        *this = cJsonParserSDIStatus();
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text))
            return false;
        uint32_t word = 0;
        if (jsonhelpers::ReadUint(doc, kEncodedStatus, word))
            miEncodedStatus = static_cast<int32_t>(word);
        else
            ReadInt(doc, kEncodedStatus, miEncodedStatus);
        ReadInt(doc, kSlot, miSlot);
        ReadInt(doc, kStatus, miStatus);
        ReadInt(doc, kType, miType);
        jsonhelpers::ReadBool(doc, kIsVideoEnabled, mbIsVideoEnabled);
        ReadInt(doc, kClkSrcLockStatus, miClkSrcLockStatus);
        ReadInt(doc, kHdrStatus, miHdrStatus);
        jsonhelpers::ReadString(doc, kSignalStatusStr, msSignalStatusStr);
        return Has(doc, kEncodedStatus) && Has(doc, kSlot) && Has(doc, kStatus) &&
               Has(doc, kType) && Has(doc, kIsVideoEnabled) && Has(doc, kClkSrcLockStatus);
    } catch (const std::exception&) {
        return false;
    }
}
