/*
 * Reads network settings into a record of character fields, driven by a table that ties each JSON
 * key to a place in the record. Parse runs the table row by row through ReadTextField and then
 * handles the two flags, which follow different rules when their key is absent. No state is kept
 * between calls, so what a document leaves out stays as the caller prepared it, except
 * OriginFromFp.
 */
#include "JsonParseSysNetwork.h"

#include "FpConsole.h"
#include "FpText.h"
#include "JsonHelpers.h"
#include "MqPanelDocuments.h"
#include "MqSystemServices.h"

#include <cstddef>
#include <exception>

namespace {

// One row of the table. Offset and size must be taken from the same member of IpStatusString_s,
// since ReadTextField writes through them without knowing the member's type.
struct TextField
{
    const char* key;
    size_t offset;
    size_t size;
    // Used only when the key holds an empty string, not when the key is absent.
    const char* fallback;
    const char* emptyLine; // null: no line
};

// The order of the rows is also the order in which the console lines appear. A further text field
// needs only a row here, provided it is a character array inside the record.
const TextField kTextFields[] = {
    {mqnetwork::kIface, offsetof(IpStatusString_s, Iface), sizeof(IpStatusString_s::Iface), "",
     "No Interface Found. "},
    {mqnetwork::kMac, offsetof(IpStatusString_s, Mac), sizeof(IpStatusString_s::Mac), "00:00:00:00:00:00",
     "No MacAddress Found. "},
    {mqnetwork::kIpAddress, offsetof(IpStatusString_s, IpAddress), sizeof(IpStatusString_s::IpAddress),
     "0.0.0.0", "No Ip Address Found. "},
    {mqnetwork::kNetmask, offsetof(IpStatusString_s, Netmask), sizeof(IpStatusString_s::Netmask), "0.0.0.0",
     "No NetMask Found. "},
    {mqnetwork::kGateway, offsetof(IpStatusString_s, Gateway), sizeof(IpStatusString_s::Gateway), "0.0.0.0",
     "No Gateway Found. "},
    {mqnetwork::kDns, offsetof(IpStatusString_s, Dns), sizeof(IpStatusString_s::Dns), "0.0.0.0", nullptr},
};

void ReadTextField(const rapidjson::Value& doc, const TextField& field, IpStatusString_s* record)
{
    const rapidjson::Value* value = jsonhelpers::Member(doc, field.key);
    if (value == nullptr || !value->IsString())
        return;
    // The offset counts bytes, so the record is viewed as char before adding it; adding to the
    // typed pointer would step by whole records.
    char* dest = reinterpret_cast<char*>(record) + field.offset;
    if (value->GetStringLength() > 0) {
        CopyUtf8Prefix(dest, field.size, value->GetString());
        return;
    }
    CopyUtf8Prefix(dest, field.size, field.fallback);
    // Each field's line has a gate of its own (the table's entries live as
    // long as the program).
    if (field.emptyLine != nullptr)
        LOG_LIMITED_KIND_THROUGH(&field, FpZuzError, LOG_HELD_BACK_TEXT, "%s", field.emptyLine);
}

} // namespace

int cJsonParseSysNetwork::Parse(const char* text, IpStatusString_s* record)
{
    if (record == nullptr)
        return -1;
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text)) {
            FP_CONSOLE_LIMITED(FpZuzError, "Network Settings json string did not contain a valid Json Object.");
            return -1;
        }
        for (const TextField& field : kTextFields)
            ReadTextField(doc, field, record);
        const rapidjson::Value* dhcp = jsonhelpers::Member(doc, mqnetwork::kDhcp);
        // Absent and null both leave Dhcp as it was, while a present value of another type, such
        // as 1 or "true", sets it to 0.
        if (dhcp != nullptr && !dhcp->IsNull())
            record->Dhcp = dhcp->IsTrue() ? 1 : 0;
        const rapidjson::Value* origin = jsonhelpers::Member(doc, mqpanel::kOriginFromFp);
        // Unlike Dhcp, this flag is written in every case, so a document without the key clears
        // it.
        record->OriginFromFp = origin != nullptr && origin->IsTrue() ? 1 : 0;
        return 0;
    } catch (const std::exception&) {
        FP_CONSOLE_LIMITED(FpZuzError, "Network Settings json string did not contain a valid Json Object.");
        return -1;
    }
}
