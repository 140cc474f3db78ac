#include "JsonCreateLuMessages.h"

#include "MqLoudnessDocuments.h"

#include <rapidjson/writer.h>

#include <cstring>
#include <exception>
#include <functional>

using namespace mqloudness;

namespace {

typedef rapidjson::Writer<rapidjson::StringBuffer> JsonWriter_t;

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

const char* cLuSettingsCreater::PrepareLuCmdJsonStr(LuCmd_e cmd, bool originFromFp,
                                                    bool addClusterInfo, uint32_t meterSet)
{
    const char* command = ConvertToLuCmdStrFromEnum(cmd);
    return WriteObject(msCmdBuffer, [&](JsonWriter_t& w) {
        Text(w, kCommand, command);
        if (!addClusterInfo) {
            Bool(w, kOriginFromFp, originFromFp);
            return;
        }
        Uint(w, kClusterId, GetClusterId());
        Uint(w, kCmdTS, GetCmdTS());
        Uint(w, kUserIdWritten, cLuCmd::GetUserId());
        Uint(w, kMeterSet, meterSet);
    });
}

const char* cLuSettingsCreater::PrepareLuClusterJsonStr(LuCmd_e cmd, bool addCmdStatus,
                                                        uint32_t meterSet)
{
    const char* command = ConvertToLuCmdStrFromEnum(cmd);
    return WriteObject(msClustBuffer, [&](JsonWriter_t& w) {
        Uint(w, kClusterId, GetClusterId());
        if (!addCmdStatus) {
            Bool(w, kOriginFromFp, mbIsCmdOriginFromFp);
            return;
        }
        Text(w, kCommand, command);
        Uint(w, kCmdTS, GetCmdTS());
        Uint(w, kUserIdWritten, cLuCmd::GetUserId());
        Uint(w, kMeterSet, meterSet);
    });
}

const char* cLuSettingsCreater::PrepareLuConfJsonStr()
{
    return WriteObject(msConfBuffer, [&](JsonWriter_t& w) {
        Bool(w, kOriginFromFp, mbIsConfOriginFromFp);
        Uint(w, kClusterId, GetDefaultClusterId());
        Uint(w, kLraWindow, GetLraWindow());
        Int(w, kAlarmTolerance, GetAlarmTolerance());
        Int(w, kReferenceLevel, GetReferenceLevel());
        Uint(w, kLoudnessWindowTime, GetLoudnessWindowTime());
        Text(w, kLoudnessStandard, GetLoudnessStandardStr());
        Text(w, kLoudnessWindow, GetLoudnessWindowStr());
        Text(w, kMode, GetModeStr());
        Text(w, kAlarm, GetAlarmStr());
    });
}
