/*
 * Copies installer messages into two places: fixed-size fields of the caller's record, and the
 * object's own strings and numbers, which hold the longer or wider form of the same values.
 * ParseSUPackage drives this through the helpers for texts, version and packages, and turns an
 * exception from string handling into a -1 result. The object's own mSystemUpdate is written by a
 * parse only if the caller passes it as the record. ParseSystemCommand is independent and stores
 * nothing.
 */
#include "JsonParseSystemUpdate.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqHeartbeat.h"
#include "MqSystemServices.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

using controljson::CopyStringMember;
using controljson::PrintFailure;

namespace {

// A text key of the installer: copied into the fixed field and the unlimited
// text when it is a JSON text; the text is emptied when the key is absent or
// not a text (JSON null included), and the field then keeps its value.
void ReadText(const rapidjson::Value& obj, const char* key, char* field, size_t size,
              std::string& text)
{
    if (CopyStringMember(obj, key, field, size))
        jsonhelpers::ReadString(obj, key, text);
    else
        text.clear();
}

void ReadPackages(const rapidjson::Value& doc, SystemUpdate_t& record)
{
    const rapidjson::Value* packages = jsonhelpers::ArrayMember(doc, mqsysupdate::kAvailablePackages);
    // The limit is applied before the cast to 8 bits and bounds the index into Packages: 7
    // elements give 5.
    const rapidjson::SizeType count =
        packages == nullptr ? 0 : std::min<rapidjson::SizeType>(packages->Size(),
                                                                SystemUpdate_t::kMaxPackages);
    // Written even when it is 0. Entries beyond the count are not cleared and may hold packages of
    // an earlier message, so readers have to go by the count.
    record.PackageCount = static_cast<uint8_t>(count);
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        const rapidjson::Value& element = (*packages)[i];
        SUPackage_t& entry = record.Packages[i];
        CopyStringMember(element, mqsysupdate::kPackageDesc, entry.PackageDesc);
        CopyStringMember(element, mqsysupdate::kPackageFileName, entry.PackageFileName);
        CopyStringMember(element, mqsysupdate::kPackageVersion, entry.PackageVersion);
    }
}

} // namespace

cJsonParseSystemUpdate::cJsonParseSystemUpdate()
{
    // mSystemUpdate has no initializer of its own, so its fields are undefined until this call.
    ClearAllConfigs();
}

cJsonParseSystemUpdate::~cJsonParseSystemUpdate()
{
    ClearAllConfigs();
}

void cJsonParseSystemUpdate::ClearAllConfigs()
{
    // Zero bytes mean empty texts and no packages. This works because the record holds only plain
    // arrays and numbers; a std::string member would make memset invalid. The separate strings,
    // mfVersionFloat and miPasscode are not touched.
    memset(&mSystemUpdate, 0, sizeof(mSystemUpdate));
}

void cJsonParseSystemUpdate::ReadVersion(const rapidjson::Value& doc, SystemUpdate_t& record)
{
    const rapidjson::Value* unit = jsonhelpers::ObjectMember(doc, mqsysupdate::kVersionOnUnit);
    if (unit == nullptr)
        return;
    // Unlike ReadText, a missing version text leaves msVersion as it was instead of emptying it.
    if (CopyStringMember(*unit, mqsysupdate::kVersion, record.Version))
        jsonhelpers::ReadString(*unit, mqsysupdate::kVersion, msVersion);
    // The number starts from 0 for every unit object, not from the earlier version.
    double version = 0.0;
    jsonhelpers::ReadNumber(*unit, mqsysupdate::kVersionFloat, version);
    // A double beyond the float range has no float value: clamp it.
    const double limit = std::numeric_limits<float>::max();
    mfVersionFloat = static_cast<float>(std::max(-limit, std::min(limit, version)));
    record.VersionFloat = mfVersionFloat;
}

int cJsonParseSystemUpdate::ParseSUPackage(const char* text, SystemUpdate_t* record)
{
    try {
        rapidjson::Document doc;
        if (record == nullptr || !jsonhelpers::ParseObject(doc, text)) {
            PrintFailure("Software Update does not contain Anything.");
            return -1;
        }
        ReadText(doc, mqsysupdate::kTask, record->Task, sizeof(record->Task), msTask);
        ReadVersion(doc, *record);
        uint64_t passcode = 0;
        // The object keeps the low 32 bits and the record only the low 8, so 300 is held as 300 in
        // miPasscode and as 44 in the record.
        if (controljson::ReadIntegerBits(doc, mqsysupdate::kPasscode, passcode)) {
            miPasscode = static_cast<int32_t>(static_cast<uint32_t>(passcode));
            record->Passcode = static_cast<uint8_t>(passcode & 0xFFu);
        }
        ReadText(doc, mqsysupdate::kMessage, record->Message, sizeof(record->Message), msMessage);
        ReadPackages(doc, *record);
        return 0;
    } catch (const std::exception&) {
        // Fields read before the exception stay written, so after -1 the record may mix new and
        // earlier values.
        PrintFailure("Software Update does not contain Anything.");
        return -1;
    }
}

int cJsonParseSystemUpdate::ParseSystemCommand(const char* text)
{
    rapidjson::Document doc;
    if (!jsonhelpers::ParseObject(doc, text)) {
        PrintFailure("Parse System Command json string did not contain a valid Object Document.");
        return -1;
    }
    // An object without a usable command also returns -1, but without a console line.
    int32_t command = -1;
    jsonhelpers::ReadInt(doc, mqheartbeat::kCommand, command);
    return command;
}

void cJsonParseSystemUpdate::ParseSUMessages(const char* /*text*/)
{
}

void cJsonParseSystemUpdate::ParseSUStop(const char* /*text*/)
{
}
