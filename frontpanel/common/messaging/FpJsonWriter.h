#pragma once
// Builds the compact JSON documents the front panels publish: one object,
// members in the order they are added, no white space, integers in decimal,
// flags as true/false, texts as JSON strings with the standard escaping
// (quote, backslash and control characters). Per-channel values travel as
// arrays of exactly 16 elements, read from the caller's 16-element array.

#include <cstdint>
#include <memory>
#include <string>

constexpr int kFpChannels = 16;

class cFpJsonWriter
{
public:
    cFpJsonWriter(); // opens the outer object
    ~cFpJsonWriter();
    cFpJsonWriter(const cFpJsonWriter&) = delete;
    cFpJsonWriter& operator=(const cFpJsonWriter&) = delete;

    cFpJsonWriter& Int(const char* key, int64_t value);
    cFpJsonWriter& Bool(const char* key, bool value);
    // A null text is written as JSON null.
    cFpJsonWriter& Text(const char* key, const char* text);
    cFpJsonWriter& Text(const char* key, const std::string& text);
    cFpJsonWriter& Uint8Array(const char* key, const uint8_t* values);
    cFpJsonWriter& Int16Array(const char* key, const int16_t* values);
    // A nested object: members added after BeginObject go into it until
    // EndObject.
    cFpJsonWriter& BeginObject(const char* key);
    cFpJsonWriter& EndObject();

    // Closes the outer object (and any nested one left open) and returns the
    // document; further additions are ignored.
    const std::string& Finish();

private:
    struct State;
    std::unique_ptr<State> mpState;
};
