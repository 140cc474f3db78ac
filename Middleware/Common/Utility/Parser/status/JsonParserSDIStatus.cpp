/*
 * Reads one signal-status message into the object's own members. Storing and judging are separate
 * steps: the reads take each value they can use, and the presence checks at the end decide the
 * result.
 */
#include "JsonParserSDIStatus.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqSignalStatus.h"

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
        // The unsigned read goes first because a word with bit 31 set does not fit int32:
        // 2147483648 is stored as -2147483648, the same 32 bits. A negative number fails here and
        // is taken by the signed read.
        if (jsonhelpers::ReadUint(doc, mqsignal::kEncodedStatus, word))
            miEncodedStatus = static_cast<int32_t>(word);
        else
            ReadInt(doc, mqsignal::kEncodedStatus, miEncodedStatus);
        ReadInt(doc, mqsignal::kSlot, miSlot);
        ReadInt(doc, mqsignal::kStatus, miStatus);
        ReadInt(doc, mqsignal::kType, miType);
        jsonhelpers::ReadBool(doc, mqsignal::kIsVideoEnabled, mbIsVideoEnabled);
        ReadInt(doc, mqsignal::kClkSrcLockStatus, miClkSrcLockStatus);
        ReadInt(doc, mqsignal::kHdrStatus, miHdrStatus);
        jsonhelpers::ReadString(doc, mqsignal::kSignalStatusStr, msSignalStatusStr);
        return Has(doc, mqsignal::kEncodedStatus) && Has(doc, mqsignal::kSlot) && Has(doc, mqsignal::kStatus) &&
               Has(doc, mqsignal::kType) && Has(doc, mqsignal::kIsVideoEnabled) &&
               Has(doc, mqsignal::kClkSrcLockStatus);
    } catch (const std::exception&) {
        return false;
    }
}
