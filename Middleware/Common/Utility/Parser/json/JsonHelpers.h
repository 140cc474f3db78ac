#pragma once
// Type-checked access to JSON documents that come from outside the program.
// Every reader takes a value only when its JSON type is the expected one and
// leaves the target untouched otherwise, so a parser can apply optional keys
// one after the other. None of these functions throws.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace jsonhelpers {

// Parses a zero-terminated text as exactly one JSON document (white space may
// surround it) with the iterative parser, so deep nesting cannot exhaust the
// stack. False for a null text, a syntax error or an internal failure.
bool Parse(rapidjson::Document& doc, const char* text);
// As Parse, and the root must be an object.
bool ParseObject(rapidjson::Document& doc, const char* text);

// The first member named key, or null when value is not an object or has no
// such member.
const rapidjson::Value* Member(const rapidjson::Value& value, const char* key);
// The member when it exists and is an object (array), else null.
const rapidjson::Value* ObjectMember(const rapidjson::Value& value, const char* key);
const rapidjson::Value* ArrayMember(const rapidjson::Value& value, const char* key);

// Each returns true and stores the member's value only when the member exists
// with the type: Int = fits int32, Uint = fits uint32, Uint64 = non-negative
// integer that fits 64 bits, Number = any integer or fraction that fits a
// double, String = a JSON string (stored whole).
bool ReadInt(const rapidjson::Value& obj, const char* key, int32_t& out);
bool ReadUint(const rapidjson::Value& obj, const char* key, uint32_t& out);
bool ReadUint64(const rapidjson::Value& obj, const char* key, uint64_t& out);
bool ReadBool(const rapidjson::Value& obj, const char* key, bool& out);
bool ReadNumber(const rapidjson::Value& obj, const char* key, double& out);
bool ReadString(const rapidjson::Value& obj, const char* key, std::string& out);

// Copies text into a fixed field of size bytes: at most size - 1 characters
// and a terminating zero; a null text gives an empty field.
void CopyText(char* dest, size_t size, const char* text);

template <size_t N>
void CopyText(char (&dest)[N], const char* text)
{
    CopyText(dest, N, text);
}

} // namespace jsonhelpers
