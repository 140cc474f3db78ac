/*
 * Copies a few main-board values from a JSON document into a fixed-size record, going down one
 * object at a time and giving up with -1 when the path to the board object breaks. Those checks
 * come before the first write, so a document of the wrong shape leaves the record as the caller
 * prepared it. Below the board object every value is optional and its absence does not change the
 * result 0.
 */
#include "JsonParseHwInfo.h"

#include "FpConsole.h"
#include "FpText.h"
#include "JsonHelpers.h"
#include "MqHwInfo.h"

#include <exception>
#include <string>

namespace {

// The size has to travel beside the pointer, because a char* no longer knows the length of its
// array; each caller passes sizeof of the same field it names as dest.
void CopyStringMember(const rapidjson::Value& obj, const char* key, char* dest, size_t size)
{
    std::string text;
    if (jsonhelpers::ReadString(obj, key, text))
        CopyUtf8Prefix(dest, size, text);
}

} // namespace

int cJsonParseHwInfo::Parse(const char* text, HardwareInfo_s* record)
{
    if (record == nullptr)
        return -1;
    try {
        rapidjson::Document doc;
        if (!jsonhelpers::ParseObject(doc, text)) {
            FP_CONSOLE_LIMITED(FpZuzError, "Hardware Information  does not contain Anything.");
            return -1;
        }
        const rapidjson::Value* info = jsonhelpers::ObjectMember(doc, mqhwinfo::kHwInformation);
        if (info == nullptr) {
            if (PRINTF_BLOCK_LIMITED())
                FpConsoleLine("", "No Hardware Info.");
            return -1;
        }
        const rapidjson::Value* mainBoard = jsonhelpers::ObjectMember(*info, mqhwinfo::kMainBoard);
        if (mainBoard == nullptr) {
            if (PRINTF_BLOCK_LIMITED())
                FpConsoleLine("", "No Main board Info.");
            return -1;
        }
        CopyStringMember(*mainBoard, mqhwinfo::kSerialNumber, record->SerialNumber, sizeof(record->SerialNumber));
        CopyStringMember(*mainBoard, mqhwinfo::kManagementMac, record->ManagementMac,
                         sizeof(record->ManagementMac));
        jsonhelpers::ReadInt(*mainBoard, mqhwinfo::kBootId, record->BootId);
        // The part number sits two objects below the board. A board without either of them still
        // counts as a success, with Qpn left untouched.
        if (const rapidjson::Value* pcb = jsonhelpers::ObjectMember(*mainBoard, mqhwinfo::kPcbInfo)) {
            if (const rapidjson::Value* card = jsonhelpers::ObjectMember(*pcb, mqhwinfo::kOptionCard))
                CopyStringMember(*card, mqhwinfo::kQpn, record->Qpn, sizeof(record->Qpn));
        }
        return 0;
    } catch (const std::exception&) {
        FP_CONSOLE_LIMITED(FpZuzError, "Hardware Information  does not contain Anything.");
        return -1;
    }
}
