#pragma once
// Small readers for profile values: numbers may be given as JSON numbers or as
// texts in C notation ("0x54", "17").

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

// False when the value is neither an integer nor a text holding one.
bool SimJsonInt(const rapidjson::Value& value, int64_t* out);
// Parses a C-notation integer text (decimal, 0x hex, 0 octal); false when the
// whole text is not one.
bool SimParseInt(const std::string& text, int64_t* out);
// Member `name` of an object as an integer; false when missing or not one.
bool SimJsonMemberInt(const rapidjson::Value& object, const char* name, int64_t* out);
