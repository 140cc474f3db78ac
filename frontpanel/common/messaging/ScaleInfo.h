#pragma once
// The meter-scale selection the application server sends
// ("AppMeterScalesSelect"), as the front-panel programs hand it to their
// meter and scale pages. Texts are cut to their fields without splitting a
// UTF-8 character and always terminated.

#include <cstdint>

class cMeterScalesParser;

struct ScaleInfo_t
{
    char Scale[8];          // scale name, e.g. "AES" (eScales by GeteMeterScaleFromName)
    char Float[13];         // ballistics of the floating bar
    char Bar[13];           // ballistics of the bar
    int32_t RedBouandry;    // whole dB
    int32_t YellowBouandry; // whole dB
    uint8_t OriginFromFp;   // the selection was made on a front panel
};

// The record of a parser that accepted a document.
ScaleInfo_t MakeScaleInfo(const cMeterScalesParser& scales);
