#pragma once
// Names of the meter scales and ballistics, as the settings documents carry
// them, turned into the numbers the meter widgets use.

// The meter-scale number. 7 is a second number for AES (the scale tables
// treat it like 1).
enum eScales : int {
    SCALE_EBU = 0,
    SCALE_AES = 1,
    SCALE_DIN = 2,
    SCALE_BBC = 3,
    SCALE_VU = 4,
    SCALE_EXTVU = 5,
    SCALE_NORDIC = 6,
    SCALE_AES_ALT = 7,
};

// Ballistics numbers.
enum eBallistics : int {
    BALLISTIC_VU = 0,
    BALLISTIC_IEC_TYPE_I = 1,
    BALLISTIC_IEC_TYPE_II = 2,
    BALLISTIC_OFF = 3,
};

// A class without members or behaviour; kept for the programs that name it.
class Common
{
public:
    Common() = default;
};

// The scale of an exact, case-sensitive name ("EBU", "AES", "DIN", "BBC",
// "VU", "EXTVU", "NORDIC"); any other name (or null) prints a console line
// and gives AES.
eScales GeteMeterScaleFromName(const char* name);

// The ballistics of "VU", "IEC Type I", "IEC Type II" or "OFF"; any other
// name (or null) prints a console line and gives VU.
int GetMeterScalesBallisticFromName(const char* name);
