#pragma once
// Small readers for profile values: numbers may be given as JSON numbers or as
// texts in C notation ("0x54", "17").

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// False when the value is neither an integer nor a text holding one.
bool SimJsonInt(const rapidjson::Value& value, int64_t* out);
// Parses a C-notation integer text (decimal, 0x hex, 0 octal); false when the
// whole text is not one.
bool SimParseInt(const std::string& text, int64_t* out);
// Member `name` of an object as an integer; false when missing or not one.
bool SimJsonMemberInt(const rapidjson::Value& object, const char* name, int64_t* out);

// Member `name` of a model's optional "config" object; *member is null when
// there is no config or no such member. False, with error "config is not an
// object", when a config is given that is no object.
bool SimConfigMember(const rapidjson::Value* config, const char* name, const rapidjson::Value** member,
                     std::string* error);
// A register table {"<address>": value, ...}, addresses and values in any
// form SimJsonInt takes: set(address, value) for each entry in order. False,
// with error "registers is not an object" or "bad register <address>", at
// the first address outside 0..count-1 or value outside lo..hi.
bool SimJsonRegisters(const rapidjson::Value& registers, int64_t count, int64_t lo, int64_t hi,
                      const std::function<void(size_t address, int64_t value)>& set, std::string* error);
