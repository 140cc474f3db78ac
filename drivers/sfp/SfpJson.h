#pragma once
// Text members of the SFP status documents. Texts from a module's record go
// into JSON only through these: bounded by their field, copied, escaped by
// the writer.

#include <rapidjson/document.h>

#include <cstring>
#include <string>

using SfpJsonAlloc = rapidjson::Document::AllocatorType;

template <size_t N> inline rapidjson::Value SfpJsonText(const char (&field)[N], SfpJsonAlloc& a)
{
    return rapidjson::Value(field, rapidjson::SizeType(strnlen(field, N)), a);
}

inline rapidjson::Value SfpJsonText(const std::string& text, SfpJsonAlloc& a)
{
    return rapidjson::Value(text.c_str(), rapidjson::SizeType(text.size()), a);
}

// A member's key: a constant of the message homes (MqSfp.h), not copied.
inline rapidjson::GenericStringRef<char> SfpJsonKey(const char* key) { return rapidjson::StringRef(key); }

// Literal texts of the system (state and value texts).
inline rapidjson::Value SfpJsonLiteral(const char* text) { return rapidjson::Value(rapidjson::StringRef(text)); }
