#include "ProbeDataSwitch.h"

#include "MqProbeDataSwitch.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

std::optional<bool> cProbeDataSwitch::Read(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    // Case matters: JSON's literal is lower case, and that is what is sought.
    return std::strstr(text, "true") != nullptr;
}

std::string cProbeDataSwitch::Document(bool on)
{
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key(mqprobedata::kEnable);
    w.Bool(on);
    w.EndObject();
    return out.GetString();
}
