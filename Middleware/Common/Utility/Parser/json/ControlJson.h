#pragma once
// Readers for the control and status messages, beside the type-checked
// readers of JsonHelpers.h: integers stored into narrow fields, flags that
// only JSON true sets, and texts copied into fixed character fields. None of
// them throws; a value of another JSON type is never read.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>

namespace controljson {

// True when value is a JSON integer that fits 64 bits, signed or unsigned.
bool IsInteger(const rapidjson::Value& value);

// The member's low 64 bits when it is a JSON integer (two's complement for
// negative numbers); narrow fields keep the low bits the caller casts to.
bool ReadIntegerBits(const rapidjson::Value& obj, const char* key, uint64_t& out);

// A JSON integer from 0 to 2147483647.
bool ReadNonNegativeInt(const rapidjson::Value& obj, const char* key, int32_t& out);

// A JSON integer of the int32 range, stored as its low 16 bits.
bool ReadInt16Bits(const rapidjson::Value& obj, const char* key, int16_t& out);

// True when the member exists, whatever its type.
bool Has(const rapidjson::Value& obj, const char* key);

// True only when the member exists and is JSON true.
bool IsTrue(const rapidjson::Value& obj, const char* key);

// When the member exists, whatever its type, out = (member is JSON true);
// an absent member leaves out.
void ReadTrueOnly(const rapidjson::Value& obj, const char* key, bool& out);

// When the member is a JSON string, copies at most size - 1 characters of it
// into dest, terminates it and returns true; otherwise leaves dest alone.
bool CopyStringMember(const rapidjson::Value& obj, const char* key, char* dest, size_t size);

// Writes "ZUZ ERROR : " and the message as one line on standard output: the
// console report of the parsers that do not log. The message (a text
// constant of the caller) is the line's kind: at most one line per
// cLogRate::kInterval (LogRate.h), after one counting those held back.
void PrintFailure(const char* message);

template <size_t N>
bool CopyStringMember(const rapidjson::Value& obj, const char* key, char (&dest)[N])
{
    return CopyStringMember(obj, key, dest, N);
}

} // namespace controljson
