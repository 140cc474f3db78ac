/*
 * Parses JSON text into a document and fetches typed values from it without raising errors for bad
 * input. Parse or ParseObject comes first; the readers then find a key through Member, test its
 * type and only then write the target. The pointers handed out point into the document, so they
 * are good only while it lives and is not parsed again or changed.
 */
#include "JsonHelpers.h"

#include <cstring>
#include <exception>

namespace jsonhelpers {

bool Parse(rapidjson::Document& doc, const char* text)
{
    if (text == nullptr)
        return false;
    try {
        // Without a stop-when-done flag, text after the first document counts as an error, so "{}
        // {}" fails.
        doc.Parse<rapidjson::kParseIterativeFlag>(text);
        return !doc.HasParseError();
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseObject(rapidjson::Document& doc, const char* text)
{
    // On false the document may still hold a valid root of another kind, such as an array.
    return Parse(doc, text) && doc.IsObject();
}

const rapidjson::Value* Member(const rapidjson::Value& value, const char* key)
{
    // FindMember may be called only on an object; RapidJSON asserts otherwise. This check lets
    // callers pass a value of any type.
    if (!value.IsObject() || key == nullptr)
        return nullptr;
    auto it = value.FindMember(key);
    return it == value.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value* ObjectMember(const rapidjson::Value& value, const char* key)
{
    const rapidjson::Value* member = Member(value, key);
    return member != nullptr && member->IsObject() ? member : nullptr;
}

const rapidjson::Value* ArrayMember(const rapidjson::Value& value, const char* key)
{
    const rapidjson::Value* member = Member(value, key);
    return member != nullptr && member->IsArray() ? member : nullptr;
}

bool ReadInt(const rapidjson::Value& obj, const char* key, int32_t& out)
{
    const rapidjson::Value* member = Member(obj, key);
    // IsInt is a range test as well as a type test: 4000000000 and 1.5 both fail it.
    if (member == nullptr || !member->IsInt())
        return false;
    out = member->GetInt();
    return true;
}

bool ReadUint(const rapidjson::Value& obj, const char* key, uint32_t& out)
{
    const rapidjson::Value* member = Member(obj, key);
    if (member == nullptr || !member->IsUint())
        return false;
    out = member->GetUint();
    return true;
}

bool ReadUint64(const rapidjson::Value& obj, const char* key, uint64_t& out)
{
    const rapidjson::Value* member = Member(obj, key);
    if (member == nullptr || !member->IsUint64())
        return false;
    out = member->GetUint64();
    return true;
}

bool ReadBool(const rapidjson::Value& obj, const char* key, bool& out)
{
    const rapidjson::Value* member = Member(obj, key);
    if (member == nullptr || !member->IsBool())
        return false;
    out = member->GetBool();
    return true;
}

bool ReadNumber(const rapidjson::Value& obj, const char* key, double& out)
{
    const rapidjson::Value* member = Member(obj, key);
    if (member == nullptr || !member->IsNumber())
        return false;
    // Integers are converted too, and those beyond 2^53 may lose their lowest digits.
    out = member->GetDouble();
    return true;
}

bool ReadString(const rapidjson::Value& obj, const char* key, std::string& out)
{
    const rapidjson::Value* member = Member(obj, key);
    if (member == nullptr || !member->IsString())
        return false;
    // The explicit length keeps zero characters inside the string, which a plain C-string copy
    // would cut off.
    out.assign(member->GetString(), member->GetStringLength());
    return true;
}

void CopyText(char* dest, size_t size, const char* text)
{
    if (dest == nullptr || size == 0)
        return;
    // Reads at most size - 1 characters, so the source may be longer than the field: with size 8,
    // "0123456789" gives n = 7 and the zero goes into dest[7]. The subtraction cannot wrap because
    // size 0 has already returned.
    size_t n = text == nullptr ? 0 : strnlen(text, size - 1);
    if (n > 0)
        memcpy(dest, text, n);
    dest[n] = '\0';
}

} // namespace jsonhelpers
