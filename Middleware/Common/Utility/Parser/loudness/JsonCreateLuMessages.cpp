/*
 * Turns the values held by a loudness settings object into JSON text. A Prepare method lists its
 * members in a lambda, and WriteObject runs that lambda between the braces of one object in a
 * buffer that the settings object owns. The order of calls in a lambda is the order of members in
 * the text, which the tests compare literally. The command word comes from the cmd argument, while
 * ids, time stamp and settings come from members that must be set beforehand.
 */
#include "JsonCreateLuMessages.h"

#include "MqLoudnessDocuments.h"

#include <rapidjson/writer.h>

#include <cstring>
#include <exception>
#include <functional>

namespace {

typedef rapidjson::Writer<rapidjson::StringBuffer> JsonWriter_t;

// text must be a terminated string and not null, because strlen reads it to find the length.
void Text(JsonWriter_t& w, const char* key, const char* text)
{
    w.Key(key);
    w.String(text, static_cast<rapidjson::SizeType>(strlen(text)));
}

void Uint(JsonWriter_t& w, const char* key, uint32_t value)
{
    w.Key(key);
    w.Uint(value);
}

void Int(JsonWriter_t& w, const char* key, int32_t value)
{
    w.Key(key);
    w.Int(value);
}

void Bool(JsonWriter_t& w, const char* key, bool value)
{
    w.Key(key);
    w.Bool(value);
}

// Empties buffer, writes one object with the given members and returns its
// text; null when writing threw (memory exhausted).
const char* WriteObject(rapidjson::StringBuffer& buffer,
                        const std::function<void(JsonWriter_t&)>& members)
{
    try {
        // The writer appends to the buffer, so without this a second document would follow the
        // first in the same text.
        buffer.Clear();
        JsonWriter_t writer(buffer);
        writer.StartObject();
        members(writer);
        writer.EndObject();
        return buffer.GetString();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

// addClusterInfo decides which arguments count: meterSet is ignored without it, originFromFp with
// it. A cmd that has no word, such as LU_CMD_WAIT4CONF (7), is written as "None".
const char* cLuSettingsCreater::PrepareLuCmdJsonStr(LuCmd_e cmd, bool originFromFp,
                                                    bool addClusterInfo, uint32_t meterSet)
{
    const char* command = ConvertToLuCmdStrFromEnum(cmd);
    return WriteObject(msCmdBuffer, [&](JsonWriter_t& w) {
        Text(w, mqloudness::kCommand, command);
        if (!addClusterInfo) {
            Bool(w, mqloudness::kOriginFromFp, originFromFp);
            return;
        }
        Uint(w, mqloudness::kClusterId, GetClusterId());
        Uint(w, mqloudness::kCmdTS, GetCmdTS());
        // Both bases have a GetUserId, so the call must name one; the user id of cLuConf goes into
        // no document.
        Uint(w, mqloudness::kUserIdWritten, cLuCmd::GetUserId());
        Uint(w, mqloudness::kMeterSet, meterSet);
    });
}

const char* cLuSettingsCreater::PrepareLuClusterJsonStr(LuCmd_e cmd, bool addCmdStatus,
                                                        uint32_t meterSet)
{
    const char* command = ConvertToLuCmdStrFromEnum(cmd);
    return WriteObject(msClustBuffer, [&](JsonWriter_t& w) {
        Uint(w, mqloudness::kClusterId, GetClusterId());
        if (!addCmdStatus) {
            Bool(w, mqloudness::kOriginFromFp, mbIsCmdOriginFromFp);
            return;
        }
        Text(w, mqloudness::kCommand, command);
        Uint(w, mqloudness::kCmdTS, GetCmdTS());
        Uint(w, mqloudness::kUserIdWritten, cLuCmd::GetUserId());
        Uint(w, mqloudness::kMeterSet, meterSet);
    });
}

// "ClusterId" carries the default cluster here, not the value from SetClusterId. The four setting
// words come from the text members, so SetMode without SetModeStr leaves the written "Mode" as it
// was.
const char* cLuSettingsCreater::PrepareLuConfJsonStr()
{
    return WriteObject(msConfBuffer, [&](JsonWriter_t& w) {
        Bool(w, mqloudness::kOriginFromFp, mbIsConfOriginFromFp);
        Uint(w, mqloudness::kClusterId, GetDefaultClusterId());
        Uint(w, mqloudness::kLraWindow, GetLraWindow());
        Int(w, mqloudness::kAlarmTolerance, GetAlarmTolerance());
        Int(w, mqloudness::kReferenceLevel, GetReferenceLevel());
        Uint(w, mqloudness::kLoudnessWindowTime, GetLoudnessWindowTime());
        Text(w, mqloudness::kLoudnessStandard, GetLoudnessStandardStr());
        Text(w, mqloudness::kLoudnessWindow, GetLoudnessWindowStr());
        Text(w, mqloudness::kMode, GetModeStr());
        Text(w, mqloudness::kAlarm, GetAlarmStr());
    });
}
