/*
 * Applies received loudness documents to the settings object that parses them. WithObject turns
 * the text into a JSON object and hands it to a lambda, which first clears what must not survive
 * from an earlier document and then reads key by key. A text that is not an object stops before
 * the lambda, so the settings object keeps its state. A document that is an object but lacks a
 * required key gives false and may still have changed members, so callers must check the result
 * before using them.
 */
#include "JsonParseLuMessages.h"

#include "JsonHelpers.h"
#include "MqLoudnessDocuments.h"

#include <exception>
#include <string>

using namespace jsonhelpers;
namespace {

// A text setting: the text as received and its enumeration.
template <typename E>
bool ReadSetting(const rapidjson::Value& doc, const char* key, cLuConf& conf,
                 void (cLuConf::*setText)(const std::string&), void (cLuConf::*setEnum)(E),
                 E (*convert)(const char*))
{
    // A missing or wrongly typed key leaves both members as they were. An unknown word is no
    // failure: "ATSC A/85" is kept as the text while the enumeration becomes the converter's
    // fallback.
    std::string text;
    if (!ReadString(doc, key, text))
        return false;
    (conf.*setText)(text);
    (conf.*setEnum)(convert(text.c_str()));
    return true;
}

// The command text into text and enumeration; false when it is not a text.
bool ReadCommand(const rapidjson::Value& doc, cLuCmd& cmd)
{
    std::string command;
    if (!ReadString(doc, mqloudness::kCommand, command))
        return false;
    // The received text is stored unchanged even when no command is found in it, so "start please"
    // gives that text together with LU_CMD_NONE and still counts as read.
    cmd.SetLuCmdStr(command);
    cmd.SetLuCmd(cLuCmd::ConvertToLuCmdFromString(command.c_str()));
    return true;
}

// A key that is absent or has the wrong type keeps the earlier value, since cLuCmd::Reset does not
// clear these two either. A caller cannot tell from the result whether the stamp is new.
void ReadStampAndUser(const rapidjson::Value& doc, cLuCmd& cmd)
{
    uint32_t value = 0;
    if (ReadUint(doc, mqloudness::kCmdTS, value))
        cmd.SetCmdTS(value);
    if (ReadUint(doc, mqloudness::kUserIdRead, value))
        cmd.SetUserId(value);
}

// Parses text as one JSON object and applies it; false for a null text,
// broken JSON, a root that is not an object, or a failure while applying.
template <typename Apply>
bool WithObject(const char* text, Apply apply)
{
    rapidjson::Document doc;
    // Leaving here means apply has not run, so nothing in the settings object has been reset.
    if (!ParseObject(doc, text))
        return false;
    try {
        return apply(doc);
    } catch (const std::exception&) {
        // Members that apply had already set stay set; there is no rollback.
        return false;
    }
}

} // namespace

bool cLuSettingsParser::ParseLuCmdJsonStr(const char* text)
{
    return WithObject(text, [this](const rapidjson::Value& doc) {
        cLuCmd::Reset();
        // "OriginFromFp" may be missing, so the flag is cleared first; otherwise it would keep the
        // value of the previous document.
        mbIsCmdOriginFromFp = false;
        ReadBool(doc, mqloudness::kOriginFromFp, mbIsCmdOriginFromFp);
        // The result is held back so that stamp and user are read even when the command is not a
        // text: {"Command":3,"CmdTS":200} gives false but stores 200.
        bool ok = ReadCommand(doc, *this);
        ReadStampAndUser(doc, *this);
        return ok;
    });
}

bool cLuSettingsParser::ParseLuCmdJsonStr(const char* text, uint32_t& meterSet,
                                          uint32_t& clusterId, uint32_t filterCluster)
{
    // Clearing outside the lambda makes the outputs 0 for null or broken text as well.
    meterSet = 0;
    clusterId = 0;
    return WithObject(text, [&](const rapidjson::Value& doc) {
        // The reset comes before the filter, so a document for another cluster still leaves the
        // command at "None" and the origin flag false.
        cLuCmd::Reset();
        mbIsCmdOriginFromFp = false;
        ReadUint(doc, mqloudness::kClusterId, clusterId);
        // With filterCluster 3 and "ClusterId" 2 the call ends here: clusterId is 2 and meterSet
        // still 0. A filter of 0 accepts every cluster. The id goes to the caller and not into
        // SetClusterId.
        if (filterCluster != 0 && filterCluster != clusterId)
            return false;
        ReadBool(doc, mqloudness::kOriginFromFp, mbIsCmdOriginFromFp);
        bool ok = ReadCommand(doc, *this);
        ReadUint(doc, mqloudness::kMeterSet, meterSet);
        ReadStampAndUser(doc, *this);
        return ok;
    });
}

bool cLuSettingsParser::ParseLuClusterJsonStr(const char* text, uint32_t& meterSet)
{
    meterSet = 0;
    // Unlike the command parsers this one does not reset the command, nor does it read "Command",
    // so an earlier command stays in place.
    return WithObject(text, [&](const rapidjson::Value& doc) {
        mbIsCmdOriginFromFp = false;
        ReadBool(doc, mqloudness::kOriginFromFp, mbIsCmdOriginFromFp);
        uint32_t cluster = 0;
        // A bad id keeps the old cluster, but the remaining keys are still taken:
        // {"ClusterId":-4,"MeterSet":3} gives false with meterSet 3.
        bool ok = ReadUint(doc, mqloudness::kClusterId, cluster);
        if (ok)
            SetClusterId(cluster);
        ReadUint(doc, mqloudness::kMeterSet, meterSet);
        ReadStampAndUser(doc, *this);
        return ok;
    });
}

bool cLuSettingsParser::ParseLuConfJsonStr(const char* text)
{
    return WithObject(text, [this](const rapidjson::Value& doc) {
        cLuCmd::Reset();
        // This also sets the selected cluster back to 1. The "ClusterId" of this document goes
        // into the default cluster instead.
        cLuConf::Reset();
        mbIsConfOriginFromFp = false;
        // Start from the defaults so that a missing key stores its default.
        uint32_t cluster = GetDefaultClusterId();
        uint32_t lra = GetLraWindow();
        uint32_t windowTime = GetLoudnessWindowTime();
        int32_t tolerance = GetAlarmTolerance();
        int32_t reference = GetReferenceLevel();
        bool ok = ReadUint(doc, mqloudness::kClusterId, cluster);
        // The read stands left of && so that it runs even after an earlier failure; with ok first,
        // one missing key would skip the reads behind it.
        ok = ReadUint(doc, mqloudness::kLraWindow, lra) && ok;
        ok = ReadSetting(doc, mqloudness::kLoudnessStandard, *this, &cLuConf::SetLoudnessStandardStr,
                         &cLuConf::SetLoudnessStandard, &ConvertToLoudnessStandardFromString) && ok;
        ok = ReadSetting(doc, mqloudness::kLoudnessWindow, *this, &cLuConf::SetLoudnessWindowStr,
                         &cLuConf::SetLoudnessWindow, &ConvertToLoudnessWindowFromString) && ok;
        ok = ReadInt(doc, mqloudness::kAlarmTolerance, tolerance) && ok;
        ok = ReadSetting(doc, mqloudness::kAlarm, *this, &cLuConf::SetAlarmStr, &cLuConf::SetAlarm,
                         &ConvertToAlarmFromString) && ok;
        ok = ReadInt(doc, mqloudness::kReferenceLevel, reference) && ok;
        ok = ReadSetting(doc, mqloudness::kMode, *this, &cLuConf::SetModeStr, &cLuConf::SetMode,
                         &ConvertToModeFromString) && ok;
        ok = ReadUint(doc, mqloudness::kLoudnessWindowTime, windowTime) && ok;
        SetDefaultClusterId(cluster);
        SetLraWindow(lra);
        SetLoudnessWindowTime(windowTime);
        SetAlarmTolerance(tolerance);
        SetReferenceLevel(reference);
        ReadBool(doc, mqloudness::kOriginFromFp, mbIsConfOriginFromFp);
        // Stored in the cLuConf base, apart from the user of a command. Reset leaves that id
        // alone, so without the key the previous one remains.
        uint32_t user = 0;
        if (ReadUint(doc, mqloudness::kUserIdRead, user))
            cLuConf::SetUserId(user);
        return ok;
    });
}
