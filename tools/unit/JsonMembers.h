#pragma once
// Members of the JSON documents the unit's stand-ins write (RapidJSON's
// writer, compact): a key from a message home and its value.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace unitjson {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

inline void Text(Writer& w, const char* key, const std::string& text)
{
    w.Key(key);
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

inline void Int(Writer& w, const char* key, int value)
{
    w.Key(key);
    w.Int(value);
}

inline void Bool(Writer& w, const char* key, bool value)
{
    w.Key(key);
    w.Bool(value);
}

} // namespace unitjson
