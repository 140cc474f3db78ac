#pragma once
// Reader of the analogue and digital reference levels of the outputs
// ("AppAnalogReference"). The object is its own result record; every parse
// first puts every member back to its default. Nothing is logged or thrown.

#include <cstdint>

class cAnalogReferenceParser
{
public:
    // "ReferenceLevel" as an object gives its "Analog" and "Digital"
    // integers (int32 range); "OriginFromFp" (boolean) is read in every case.
    // False for a null text, a text that is not one JSON object, no
    // "ReferenceLevel", or a "ReferenceLevel" object without "Analog"; true
    // otherwise, also when "ReferenceLevel" is not an object (the levels
    // then keep their defaults).
    [[nodiscard]] bool ParseAnalogReference(const char* text);

    bool mbOriginFromFp = false;
    int32_t miAnalog = 4;    // analogue reference level
    int32_t miDigital = -16; // digital reference level
};
