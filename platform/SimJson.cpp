#include "SimJson.h"

#include <cerrno>
#include <cstdlib>

bool SimParseInt(const std::string& text, int64_t* out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0') {
        // Values above INT64_MAX written in hex (register words) are fine too.
        errno = 0;
        unsigned long long u = std::strtoull(text.c_str(), &end, 0);
        if (errno != 0 || end == nullptr || *end != '\0' || text[0] == '-')
            return false;
        *out = int64_t(u);
        return true;
    }
    *out = v;
    return true;
}

bool SimJsonInt(const rapidjson::Value& value, int64_t* out)
{
    if (value.IsInt64()) {
        *out = value.GetInt64();
        return true;
    }
    if (value.IsUint64()) {
        *out = int64_t(value.GetUint64());
        return true;
    }
    if (value.IsString())
        return SimParseInt(value.GetString(), out);
    return false;
}

bool SimJsonMemberInt(const rapidjson::Value& object, const char* name, int64_t* out)
{
    if (!object.IsObject())
        return false;
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && SimJsonInt(it->value, out);
}
