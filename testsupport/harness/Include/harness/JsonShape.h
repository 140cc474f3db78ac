#pragma once
// The shape a JSON document must have, written from the documents' published
// descriptions: member names in order with their types, nested objects and
// arrays. Check() says where a document departs from it, so a drifting
// format fails the test it appears in.
//
// Types are JSON's as the writers produce them: Int takes any integer,
// Uint a non-negative integer, Number any number; Bool, String, Object,
// Array as named; AnyOf takes a value matching one of its alternatives.
// Members of an object must come in the listed order; a member not marked
// optional must be there; a member the shape does not list is a departure.

#include <memory>
#include <string>
#include <vector>

namespace harness {

struct JsonShape;
using JsonShapePtr = std::shared_ptr<const JsonShape>;

struct JsonMember
{
    std::string name;
    JsonShapePtr shape;
    bool optional = false;
};

struct JsonShape
{
    enum class Kind { Int, Uint, Number, Bool, String, Object, Array, AnyOf };

    Kind kind = Kind::Object;
    std::vector<JsonMember> members;      // Object, in order
    JsonShapePtr element;                 // Array: every element's shape
    size_t minItems = 0;                  // Array
    size_t maxItems = static_cast<size_t>(-1);
    std::vector<JsonShapePtr> choices;    // AnyOf
    std::vector<std::string> texts;       // String: the only texts allowed (empty: any)

    // "" when the document text conforms; otherwise the first departure with
    // its path ("$.SfpInfo[2].Cage: expected an unsigned integer").
    std::string Check(const std::string& document) const;
};

// Builders for readable tables.
JsonShapePtr Int();
JsonShapePtr Uint();
JsonShapePtr Number();
JsonShapePtr Bool();
JsonShapePtr String();
// A string that must be one of the texts.
JsonShapePtr OneOfTexts(std::vector<std::string> texts);
JsonShapePtr Object(std::vector<JsonMember> members);
JsonShapePtr Array(JsonShapePtr element, size_t minItems = 0, size_t maxItems = static_cast<size_t>(-1));
JsonShapePtr AnyOf(std::vector<JsonShapePtr> choices);

JsonMember Member(std::string name, JsonShapePtr shape);
JsonMember Optional(std::string name, JsonShapePtr shape);

} // namespace harness
