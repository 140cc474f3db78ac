/*
 * Checks message bodies against a form and builds bodies from one. A form is either a special text
 * for the whole body, such as "$decimal", or a JSON document whose strings may be placeholders
 * such as "$u8". Matching walks form and body side by side through Match and MatchObject, and the
 * first mismatch leaves its path and reason in *why. Filling walks the form alone and writes the
 * given values where placeholders stand, testing them with the same Fits as matching does.
 */
#include "FpDocumentForm.h"

#include "JsonHelpers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

using rapidjson::Value;

// A lone "$" is an ordinary string; a placeholder needs at least one more character.
bool IsPlaceholder(const Value& form)
{
    return form.IsString() && form.GetStringLength() > 1 && form.GetString()[0] == '$';
}

bool IsRestMember(const Value::ConstMemberIterator& member)
{
    return strcmp(member->name.GetString(), "$rest") == 0;
}

bool InRange(const Value& v, int64_t low, int64_t high)
{
    // A number written with a fraction, such as 5.0, is held as a double and fails here even
    // though its value is whole.
    return v.IsInt64() && v.GetInt64() >= low && v.GetInt64() <= high;
}

bool ArrayOf16(const Value& v, int64_t low, int64_t high)
{
    if (!v.IsArray() || v.Size() != 16)
        return false;
    for (const Value& element : v.GetArray()) {
        if (!InRange(element, low, high))
            return false;
    }
    return true;
}

// True when value fits the placeholder; a placeholder this file does not
// know fits nothing.
bool Fits(const char* placeholder, const Value& v)
{
    const std::string p = placeholder;
    if (p == "$int")
        return v.IsInt();
    if (p == "$uint")
        return v.IsUint();
    if (p == "$u8")
        return InRange(v, 0, 255);
    if (p == "$u16")
        return InRange(v, 0, 65535);
    if (p == "$bool")
        return v.IsBool();
    if (p == "$text")
        return v.IsString();
    if (p == "$text|null")
        return v.IsString() || v.IsNull();
    if (p == "$u8[16]")
        return ArrayOf16(v, 0, 255);
    if (p == "$i16[16]")
        return ArrayOf16(v, -32768, 32767);
    if (p == "$any")
        return true;
    return false;
}

std::string Serialise(const Value& v)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Declared ahead because Match and MatchObject call each other for nested values.
bool Match(const Value& form, const Value& body, const std::string& at, std::string* why);

bool MatchObject(const Value& form, const Value& body, const std::string& at, std::string* why)
{
    if (!body.IsObject()) {
        *why = at + ": an object expected";
        return false;
    }
    auto f = form.MemberBegin();
    auto b = body.MemberBegin();
    // As the first member of a form, "$rest" lets the body begin with any number of unchecked
    // members. The form's remaining members are then compared with the body's last ones: with 2
    // fixed members and a body of 5, comparison starts at body index 3.
    if (f != form.MemberEnd() && IsRestMember(f)) {
        ++f;
        const auto fixed = form.MemberEnd() - f;
        // Checked before the subtraction below, which would otherwise place the iterator ahead of
        // the first member.
        if (body.MemberEnd() - b < fixed) {
            *why = at + ": fewer members than the form's last ones";
            return false;
        }
        b = body.MemberEnd() - fixed;
    }
    if (body.MemberEnd() - b != form.MemberEnd() - f) {
        *why = at + ": " + std::to_string(body.MemberEnd() - b) + " members, " +
               std::to_string(form.MemberEnd() - f) + " expected";
        return false;
    }
    for (; f != form.MemberEnd(); ++f, ++b) {
        const std::string name = f->name.GetString();
        // Members are compared by position, so the right names in a different order are a
        // mismatch.
        if (name != b->name.GetString()) {
            *why = at + ": member \"" + b->name.GetString() + "\" where \"" + name + "\" belongs";
            return false;
        }
        if (!Match(f->value, b->value, at + "." + name, why))
            return false;
    }
    return true;
}

bool Match(const Value& form, const Value& body, const std::string& at, std::string* why)
{
    if (IsPlaceholder(form)) {
        if (Fits(form.GetString(), body))
            return true;
        *why = at + ": " + Serialise(body) + " is not " + form.GetString();
        return false;
    }
    if (form.IsObject())
        return MatchObject(form, body, at, why);
    if (form.IsArray()) {
        if (!body.IsArray() || body.Size() != form.Size()) {
            *why = at + ": an array of " + std::to_string(form.Size()) + " expected";
            return false;
        }
        for (rapidjson::SizeType i = 0; i < form.Size(); ++i) {
            if (!Match(form[i], body[i], at + "[" + std::to_string(i) + "]", why))
                return false;
        }
        return true;
    }
    // Objects, arrays and placeholders are handled above, so this compares plain strings, numbers,
    // booleans and null.
    if (form == body)
        return true;
    *why = at + ": " + Serialise(body) + " where " + Serialise(form) + " belongs";
    return false;
}

bool MatchDecimal(const std::string& body)
{
    // The longest int32 text, "-2147483648", has 11 characters. The limit also keeps strtoll below
    // from overflowing.
    if (body.empty() || body.size() > 11)
        return false;
    const size_t digits = body[0] == '-' ? 1 : 0;
    // Rejects a lone "-" and leading zeros: "007" fails while "0" passes.
    if (digits == body.size() || (body[digits] == '0' && body.size() > digits + 1))
        return false;
    // The leading-zero test lets "-0" through, because no digit follows the zero.
    if (body == "-0")
        return false;
    for (size_t i = digits; i < body.size(); ++i) {
        if (body[i] < '0' || body[i] > '9')
            return false;
    }
    const long long value = strtoll(body.c_str(), nullptr, 10);
    return value >= INT32_MIN && value <= INT32_MAX;
}

bool MatchJson(const char* form, const std::string& body, std::string* why)
{
    rapidjson::Document formDoc;
    rapidjson::Document bodyDoc;
    if (!jsonhelpers::Parse(formDoc, form)) {
        *why = "the form is not JSON";
        return false;
    }
    // Parsing stops at the first NUL, so the length comparison catches bytes hidden behind one.
    if (!jsonhelpers::Parse(bodyDoc, body.c_str()) || strlen(body.c_str()) != body.size()) {
        *why = "the body is not one JSON document";
        return false;
    }
    // Writing the parsed document again must give the same bytes. A body {"a": 1} fails because
    // the writer produces {"a":1} without the blank.
    if (Serialise(bodyDoc) != body) {
        *why = "the body is not compact: " + body;
        return false;
    }
    // "$" names the document root in the reported path, as in "$.list[2]".
    return Match(formDoc, bodyDoc, "$", why);
}

// Writes the form with its placeholders replaced by values[*next...].
bool Fill(const Value& form, const std::vector<std::string>& values, size_t* next,
          rapidjson::Writer<rapidjson::StringBuffer>& out)
{
    if (IsPlaceholder(form)) {
        if (*next >= values.size())
            return false;
        rapidjson::Document value;
        // Values are JSON texts taken in document order, one for each placeholder. A "$text"
        // therefore needs its quotes: "abc" with them fits, a bare abc does not parse.
        if (!jsonhelpers::Parse(value, values[(*next)++].c_str()) || !Fits(form.GetString(), value))
            return false;
        return value.Accept(out);
    }
    if (form.IsObject()) {
        out.StartObject();
        for (auto m = form.MemberBegin(); m != form.MemberEnd(); ++m) {
            // A "$rest" member writes nothing and uses up no value, so a filled body holds just
            // the form's other members.
            if (IsRestMember(m))
                continue;
            out.Key(m->name.GetString(), m->name.GetStringLength());
            if (!Fill(m->value, values, next, out))
                return false;
        }
        return out.EndObject();
    }
    if (form.IsArray()) {
        out.StartArray();
        for (const Value& element : form.GetArray()) {
            if (!Fill(element, values, next, out))
                return false;
        }
        return out.EndArray();
    }
    return form.Accept(out);
}

} // namespace

bool FpBodyMatchesForm(const char* form, const std::string& body, std::string* why)
{
    std::string reason;
    // The caller may pass no string for the reason; a local one then takes it, so the code below
    // can write without testing.
    std::string* r = why != nullptr ? why : &reason;
    r->clear();
    if (form == nullptr) {
        *r = "no form";
        return false;
    }
    try {
        const std::string f = form;
        // These special forms are not JSON and must be dealt with before MatchJson, which would
        // refuse them.
        if (f == "$any")
            return true;
        if (f == "$decimal") {
            if (MatchDecimal(body))
                return true;
            *r = "not a decimal int32: " + body;
            return false;
        }
        if (f.rfind("$bytes:", 0) == 0) {
            // The 7 skips the prefix "$bytes:", so "$bytes:16" accepts a body of exactly 16 bytes,
            // whatever they are.
            const size_t size = strtoul(f.c_str() + 7, nullptr, 10);
            if (body.size() == size)
                return true;
            *r = std::to_string(body.size()) + " bytes, " + std::to_string(size) + " expected";
            return false;
        }
        return MatchJson(form, body, r);
    } catch (const std::exception& e) {
        *r = e.what();
        return false;
    }
}

std::string FpFillForm(const char* form, const std::vector<std::string>& values)
{
    try {
        rapidjson::Document formDoc;
        // Forms that start with "$" describe a whole body and have no members to fill, so they
        // give an empty result.
        if (form == nullptr || form[0] == '$' || !jsonhelpers::Parse(formDoc, form))
            return "";
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        size_t next = 0;
        // The number of values must match exactly: too few make Fill fail, and leftover ones are
        // caught by the count. Partly written output is discarded.
        if (!Fill(formDoc, values, &next, writer) || next != values.size())
            return "";
        return std::string(buffer.GetString(), buffer.GetSize());
    } catch (const std::exception&) {
        return "";
    }
}
