/*
 * Builds trees of expected JSON shapes and compares documents with them. Check parses the text and
 * gives the root to CheckValue, which tests the type and hands objects and arrays to CheckObject
 * and CheckArray; these call CheckValue again for each child with a longer path. An empty string
 * means a match, and the first problem found travels up and ends the check. The builders return
 * shared const nodes, so one shape can serve in several places.
 */
#include "harness/JsonShape.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

namespace harness {

namespace {

using Kind = JsonShape::Kind;

JsonShapePtr Leaf(Kind kind)
{
    // Fields that a kind does not use keep their defaults; String() thus has no texts and takes
    // any string.
    auto shape = std::make_shared<JsonShape>();
    shape->kind = kind;
    return shape;
}

const char* Expected(Kind kind)
{
    switch (kind) {
    case Kind::Int: return "an integer";
    case Kind::Uint: return "an unsigned integer";
    case Kind::Number: return "a number";
    case Kind::Bool: return "a boolean";
    case Kind::String: return "a string";
    case Kind::Object: return "an object";
    case Kind::Array: return "an array";
    case Kind::AnyOf: return "one of the alternatives";
    }
    return "?";
}

std::string Departure(const std::string& path, const std::string& what) { return path + ": " + what; }

// Declared ahead because it and the object and array checks call each other.
std::string CheckValue(const JsonShape& shape, const rapidjson::Value& v, const std::string& path);

std::string CheckObject(const JsonShape& shape, const rapidjson::Value& v, const std::string& path)
{
    // Walks the document's members while next moves through the shape's list. For a shape A,
    // optional B, C, the document {A, C} sets next to 1, then passes over the absent B and sets it
    // to 3. Because next moves past each member accepted, a later one has to stand further on in
    // the list.
    size_t next = 0; // the shape's members before this one are passed
    std::vector<bool> seen(shape.members.size(), false);
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::string name(m->name.GetString(), m->name.GetStringLength());
        auto it = std::find_if(shape.members.begin(), shape.members.end(),
                               [&](const JsonMember& s) { return s.name == name; });
        if (it == shape.members.end())
            return Departure(path, "member \"" + name + "\" is not in the format");
        const size_t index = static_cast<size_t>(it - shape.members.begin());
        // A repeated member also has an index below next, so this test must come first, or it
        // would be reported as out of order.
        if (seen[index])
            return Departure(path, "member \"" + name + "\" appears twice");
        if (index < next)
            return Departure(path, "member \"" + name + "\" is out of order");
        for (size_t skipped = next; skipped < index; ++skipped) {
            const std::string& passed = shape.members[skipped].name;
            // HasMember searches the whole object, which tells a misplaced member from an absent
            // one. With the shape A, optional B, C, the document {A, C, B} fails at C, naming B as
            // out of order, though B is optional.
            if (v.HasMember(passed.c_str()))
                return Departure(path, "member \"" + passed + "\" is out of order");
            if (!shape.members[skipped].optional)
                return Departure(path, "member \"" + passed + "\" is missing before \"" + name + "\"");
        }
        seen[index] = true;
        next = index + 1;
        // The path grows by the member's name, "$" becoming "$.Slot", so a problem deep down names
        // its full place.
        std::string problem = CheckValue(*it->shape, m->value, path + "." + name);
        if (!problem.empty())
            return problem;
    }
    // The shape's members from next on did not appear in the document. An empty object comes here
    // with next = 0 and fails on the first required member.
    for (size_t i = next; i < shape.members.size(); ++i) {
        if (!shape.members[i].optional)
            return Departure(path, "member \"" + shape.members[i].name + "\" is missing");
    }
    return {};
}

std::string CheckArray(const JsonShape& shape, const rapidjson::Value& v, const std::string& path)
{
    const size_t n = v.Size();
    // Both limits are inclusive. Three elements against 2 and 2 read "3 elements, expected 2";
    // none against a minimum of 1 without a maximum reads "0 elements, expected 1 to any".
    if (n < shape.minItems || n > shape.maxItems)
        return Departure(path, std::to_string(n) + " elements, expected " + std::to_string(shape.minItems) +
                                   (shape.maxItems == shape.minItems
                                        ? std::string()
                                        : " to " + (shape.maxItems == static_cast<size_t>(-1)
                                                        ? std::string("any")
                                                        : std::to_string(shape.maxItems))));
    // A null element shape leaves the items unchecked, so that the count alone matters.
    for (size_t i = 0; i < n && shape.element; ++i) {
        std::string problem = CheckValue(*shape.element, v[static_cast<rapidjson::SizeType>(i)],
                                         path + "[" + std::to_string(i) + "]");
        if (!problem.empty())
            return problem;
    }
    return {};
}

std::string CheckValue(const JsonShape& shape, const rapidjson::Value& v, const std::string& path)
{
    switch (shape.kind) {
    case Kind::Int:
        // Both tests are needed: IsInt64 covers negative numbers, IsUint64 those above the signed
        // 64-bit range. A number written 1.0 is parsed as a double and refused.
        return v.IsInt64() || v.IsUint64() ? std::string() : Departure(path, "expected an integer");
    case Kind::Uint:
        // True for integers from 0 up to the 64-bit limit; -1 and 1.0 are both refused.
        return v.IsUint64() ? std::string() : Departure(path, "expected an unsigned integer");
    case Kind::Number:
        return v.IsNumber() ? std::string() : Departure(path, "expected a number");
    case Kind::Bool:
        return v.IsBool() ? std::string() : Departure(path, "expected a boolean");
    case Kind::String:
        if (!v.IsString())
            return Departure(path, "expected a string");
        // The text is built with its length, so one with an embedded null character is compared
        // whole.
        if (!shape.texts.empty() &&
            std::find(shape.texts.begin(), shape.texts.end(), std::string(v.GetString(), v.GetStringLength())) ==
                shape.texts.end())
            return Departure(path, std::string("text \"") + v.GetString() + "\" is not one the format allows");
        return {};
    case Kind::Object:
        return v.IsObject() ? CheckObject(shape, v, path) : Departure(path, "expected an object");
    case Kind::Array:
        return v.IsArray() ? CheckArray(shape, v, path) : Departure(path, "expected an array");
    case Kind::AnyOf: {
        // The choices are tried in order and the first match ends the search. If none matches, the
        // message quotes the problem of the first choice, so put the likeliest shape first for
        // useful reports. An empty list of choices matches nothing.
        std::string first;
        for (const JsonShapePtr& choice : shape.choices) {
            std::string problem = CheckValue(*choice, v, path);
            if (problem.empty())
                return {};
            if (first.empty())
                first = problem;
        }
        return Departure(path, "matches no alternative (first: " + first + ")");
    }
    }
    // Reached only when kind holds a value outside the enum, for which Expected gives "?".
    return Departure(path, std::string("unknown shape, expected ") + Expected(shape.kind));
}

} // namespace

std::string JsonShape::Check(const std::string& document) const
{
    rapidjson::Document doc;
    // Iterative parsing keeps deeply nested input from using up the call stack. The check
    // afterwards descends only where the shape does. Empty text is a parse error and is reported
    // as not JSON.
    doc.Parse<rapidjson::kParseIterativeFlag>(document.c_str(), document.size());
    if (doc.HasParseError())
        return std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
               std::to_string(doc.GetErrorOffset());
    return CheckValue(*this, doc, "$");
}

JsonShapePtr Int() { return Leaf(Kind::Int); }
JsonShapePtr Uint() { return Leaf(Kind::Uint); }
JsonShapePtr Number() { return Leaf(Kind::Number); }
JsonShapePtr Bool() { return Leaf(Kind::Bool); }
JsonShapePtr String() { return Leaf(Kind::String); }

JsonShapePtr OneOfTexts(std::vector<std::string> texts)
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = Kind::String;
    // An empty list lifts the restriction, making the shape equal to String().
    shape->texts = std::move(texts);
    return shape;
}

JsonShapePtr Object(std::vector<JsonMember> members)
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = Kind::Object;
    shape->members = std::move(members);
    return shape;
}

JsonShapePtr Array(JsonShapePtr element, size_t minItems, size_t maxItems)
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = Kind::Array;
    shape->element = std::move(element);
    // Equal limits demand a fixed length: Array(Int(), 2, 2) takes pairs only.
    shape->minItems = minItems;
    shape->maxItems = maxItems;
    return shape;
}

JsonShapePtr AnyOf(std::vector<JsonShapePtr> choices)
{
    auto shape = std::make_shared<JsonShape>();
    shape->kind = Kind::AnyOf;
    shape->choices = std::move(choices);
    return shape;
}

// The shape must not be null here, since CheckObject dereferences it for each member it finds; the
// element of an array may be.
JsonMember Member(std::string name, JsonShapePtr shape) { return JsonMember{std::move(name), std::move(shape), false}; }
JsonMember Optional(std::string name, JsonShapePtr shape) { return JsonMember{std::move(name), std::move(shape), true}; }

} // namespace harness
