/*
 * Translates scale and ballistics names into numbers by searching two small tables from the top.
 * Both functions always return a usable number, so a caller cannot tell a fallback from a real
 * match except by the console line.
 */
#include "style/FpCommon.h"

#include "FpConsole.h"
#include "LogText.h"

#include <cstring>

namespace {

struct ScaleName
{
    const char* name;
    eScales scale;
};

// SCALE_AES_ALT has no row, so no name leads to 7.
const ScaleName kScaleNames[] = {
    {"EBU", SCALE_EBU}, {"AES", SCALE_AES},     {"DIN", SCALE_DIN},       {"BBC", SCALE_BBC},
    {"VU", SCALE_VU},   {"EXTVU", SCALE_EXTVU}, {"NORDIC", SCALE_NORDIC},
};

struct BallisticName
{
    const char* name;
    int ballistic;
};

const BallisticName kBallisticNames[] = {
    {"VU", BALLISTIC_VU},
    {"IEC Type I", BALLISTIC_IEC_TYPE_I},
    {"IEC Type II", BALLISTIC_IEC_TYPE_II},
    {"OFF", BALLISTIC_OFF},
};

} // namespace

eScales GeteMeterScaleFromName(const char* name)
{
    if (name != nullptr) {
        for (const ScaleName& s : kScaleNames) {
            if (std::strcmp(name, s.name) == 0)
                return s.scale;
        }
    }
    // Null is replaced by a text of its own, because printing a null pointer with %s is undefined.
    FP_CONSOLE_LIMITED(FpZevError, "Index %s in GeteScaleFromName.\n",
                       name == nullptr ? "(null)" : LogShownText(name).c_str());
    // The fallback is 1, not the enum's zero value.
    return SCALE_AES;
}

int GetMeterScalesBallisticFromName(const char* name)
{
    if (name != nullptr) {
        for (const BallisticName& b : kBallisticNames) {
            if (std::strcmp(name, b.name) == 0)
                return b.ballistic;
        }
    }
    FP_CONSOLE_LIMITED(FpZevError, "Ballastic Name ( %s )in GetBallisticFromName.\n",
                       name == nullptr ? "(null)" : LogShownText(name).c_str());
    return BALLISTIC_VU;
}
