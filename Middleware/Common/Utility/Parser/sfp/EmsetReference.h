#pragma once
// The video reference offset of an SFP's flows ("Signals"."Reference").

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

class cEmsetReference
{
public:
    cEmsetReference() { ResetReference(); }

    uint32_t GetVideoLines() const { return mlVideoLines; }
    void SetVideoLines(uint32_t lines) { mlVideoLines = lines; }
    uint32_t GetVideoPixels() const { return mlVideoPixels; }
    void SetVideoPixels(uint32_t pixels) { mlVideoPixels = pixels; }
    uint32_t GetuSecondUnits() const { return mluSecondUnits; }
    void SetuSecondUnits(uint32_t units) { mluSecondUnits = units; }
    const char* GetOffsetMode() const { return msOffsetMode.c_str(); }
    void SetOffsetMode(const char* text) { msOffsetMode = text != nullptr ? text : ""; }

    // False when value is not an object; absent keys keep their values.
    bool ParseReference(const rapidjson::Value& value);
    void ResetReference();
    void PrintReference() const;

private:
    uint32_t mlVideoLines;
    uint32_t mlVideoPixels;
    uint32_t mluSecondUnits;
    std::string msOffsetMode;
};
