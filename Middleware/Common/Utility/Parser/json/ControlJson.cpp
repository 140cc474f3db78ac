/*
 * Reads integers, flags and texts out of JSON objects for message parsers that store them in
 * narrow or fixed-size fields. Members are looked up through jsonhelpers, which yields nothing for
 * an absent key or a value that is not an object, and the type is checked before a value is taken.
 * The functions keep no parsing state, and PrintFailure is the separate, rate-limited console
 * report.
 */
#include "ControlJson.h"

#include "JsonHelpers.h"
#include "LogRate.h"

#include <cstdio>

namespace controljson {

bool IsInteger(const rapidjson::Value& value)
{
    // Both tests are needed: IsInt64 covers negative numbers, IsUint64 those above the signed
    // range. A number written as 1.0 is a double and is refused.
    return value.IsInt64() || value.IsUint64();
}

bool ReadIntegerBits(const rapidjson::Value& obj, const char* key, uint64_t& out)
{
    const rapidjson::Value* member = jsonhelpers::Member(obj, key);
    if (member == nullptr || !IsInteger(*member))
        return false;
    out = member->IsUint64() ? member->GetUint64()
                             : static_cast<uint64_t>(member->GetInt64());
    return true;
}

bool ReadNonNegativeInt(const rapidjson::Value& obj, const char* key, int32_t& out)
{
    // Read into a local first, so a negative number is refused without having touched out.
    int32_t value = 0;
    if (!jsonhelpers::ReadInt(obj, key, value) || value < 0)
        return false;
    out = value;
    return true;
}

bool ReadInt16Bits(const rapidjson::Value& obj, const char* key, int16_t& out)
{
    int32_t value = 0;
    if (!jsonhelpers::ReadInt(obj, key, value))
        return false;
    // Masking in unsigned arithmetic keeps the low 16 bits: 40000 is stored as -25536, and 65537
    // as 1.
    out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
    return true;
}

bool Has(const rapidjson::Value& obj, const char* key)
{
    return jsonhelpers::Member(obj, key) != nullptr;
}

bool IsTrue(const rapidjson::Value& obj, const char* key)
{
    const rapidjson::Value* member = jsonhelpers::Member(obj, key);
    return member != nullptr && member->IsTrue();
}

void ReadTrueOnly(const rapidjson::Value& obj, const char* key, bool& out)
{
    // A member holding 1 or "true" therefore clears out, it does not leave it alone.
    if (const rapidjson::Value* member = jsonhelpers::Member(obj, key))
        out = member->IsTrue();
}

bool CopyStringMember(const rapidjson::Value& obj, const char* key, char* dest, size_t size)
{
    const rapidjson::Value* member = jsonhelpers::Member(obj, key);
    if (member == nullptr || !member->IsString())
        return false;
    jsonhelpers::CopyText(dest, size, member->GetString());
    return true;
}

void PrintFailure(const char* message)
{
    // The message is the reason, and the reason the kind: the documents
    // refused come from outside, as often as a peer likes.
    LOG_LIMITED_KIND_THROUGH(message, printf, "ZUZ ERROR : " LOG_HELD_BACK_TEXT "\n", "ZUZ ERROR : %s\n", message);
}

} // namespace controljson
