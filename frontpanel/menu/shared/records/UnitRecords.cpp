/*
 * Both functions zero the whole record first, so fields not set afterwards are 0 and the texts are
 * terminated.
 */
#include "UnitRecords.h"

#include "FpText.h"

ToneControl_s InitialToneControl()
{
    ToneControl_s tone{};
    CopyUtf8Prefix(tone.SpeakerMute, "Mute with Headphone Insertion");
    return tone;
}

UnitSettings_s InitialUnitSettings()
{
    UnitSettings_s unit{};
    unit.Brightness = 1;
    unit.OriginFromFp = 1;
    CopyUtf8Prefix(unit.PixelFormat, "RGB");
    return unit;
}
