/*
 * Copies a parsed scale selection into the fixed-size record the pages take.
 */
#include "ScaleInfo.h"

#include "FpText.h"
#include "JsonParseAppSettings.h"

ScaleInfo_t MakeScaleInfo(const cMeterScalesParser& scales)
{
    // Zeroed first, so the bytes behind a short text are zero too.
    ScaleInfo_t info{};
    CopyUtf8Prefix(info.Scale, scales.msScale);
    CopyUtf8Prefix(info.Float, scales.msFloat);
    CopyUtf8Prefix(info.Bar, scales.msBar);
    info.RedBouandry = scales.miRedBouandry;
    info.YellowBouandry = scales.miYellowBouandry;
    info.OriginFromFp = scales.mbOriginFromFp ? 1 : 0;
    return info;
}
