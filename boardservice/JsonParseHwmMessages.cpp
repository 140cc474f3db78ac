#include "boardservice/JsonParseHwmMessages.h"

#include "JsonHelpers.h"

namespace rackd {

int cJsonParseHwmMessages::ParseOptSdiStatus(const char* text, uint32_t* status, int* slot, int* cage,
                                             int* connectorType)
{
    rapidjson::Document doc;
    if (status == nullptr || slot == nullptr || cage == nullptr || connectorType == nullptr ||
        !jsonhelpers::ParseObject(doc, text))
        return 0;
    int32_t value = 0;
    *slot = jsonhelpers::ReadInt(doc, "Slot", value) ? value : 0;
    value = 0;
    *cage = jsonhelpers::ReadInt(doc, "Cage", value) ? value : 0;
    value = 0;
    *connectorType = jsonhelpers::ReadInt(doc, "ConnType", value) ? value : 0;
    return jsonhelpers::ReadUint(doc, "Status", *status) ? 1 : 0;
}

} // namespace rackd
