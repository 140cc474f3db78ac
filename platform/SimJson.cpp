/*
 * Turns text and JSON into range-checked integers for the simulator's settings and inputs.
 * SimParseInt does the text work; SimJsonInt falls back to it for JSON strings, and the member and
 * register helpers build on both. Bad input gives a false result, not an exception.
 */
#include "SimJson.h"

#include <cerrno>
#include <cstdlib>

bool SimParseInt(const std::string& text, int64_t* out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 reads decimal, 0x hex and leading-zero octal, so "010" gives 8.
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0') {
        // Values above INT64_MAX written in hex (register words) are fine too.
        errno = 0;
        unsigned long long u = std::strtoull(text.c_str(), &end, 0);
        // strtoull accepts a minus sign and wraps, so without the sign test "-9223372036854775809"
        // would come out as 9223372036854775807. A word such as 0xFFFFFFFFFFFFFFFF is kept bit for
        // bit and reads as -1.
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

// A missing config or member is no error: the result is true and *member is null, so callers must
// test the pointer before using it.
bool SimConfigMember(const rapidjson::Value* config, const char* name, const rapidjson::Value** member,
                     std::string* error)
{
    *member = nullptr;
    if (config == nullptr)
        return true;
    if (!config->IsObject()) {
        *error = "config is not an object";
        return false;
    }
    auto it = config->FindMember(name);
    if (it != config->MemberEnd())
        *member = &it->value;
    return true;
}

// Accepts addresses 0 to count - 1 and values lo to hi, both ends included. Entries are handed to
// set as they pass, so a bad entry stops the loop with the earlier ones already applied.
bool SimJsonRegisters(const rapidjson::Value& registers, int64_t count, int64_t lo, int64_t hi,
                      const std::function<void(size_t address, int64_t value)>& set, std::string* error)
{
    if (!registers.IsObject()) {
        *error = "registers is not an object";
        return false;
    }
    for (auto it = registers.MemberBegin(); it != registers.MemberEnd(); ++it) {
        int64_t address = 0, value = 0;
        if (!SimParseInt(it->name.GetString(), &address) || address < 0 || address >= count ||
            !SimJsonInt(it->value, &value) || value < lo || value > hi) {
            *error = std::string("bad register ") + it->name.GetString();
            return false;
        }
        set(size_t(address), value);
    }
    return true;
}
