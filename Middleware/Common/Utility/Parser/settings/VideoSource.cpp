/*
 * Holds one video input choice read from JSON: type and connector values, position numbers and
 * stream texts. ParseVideo overlays the keys it finds on the current state, so a caller that wants
 * a clean read runs ResetVideo first. The constructor uses the same reset to give the plain
 * members their first values.
 */
#include "VideoSource.h"

#include "JsonHelpers.h"
#include "Meter.h"
#include "MqPreset.h"
#include "SourceKeys.h"

#include <rapidjson/document.h>

#include <string>

using namespace jsonhelpers;

cVideoSource::cVideoSource()
{
    ResetVideo();
}

void cVideoSource::ResetVideo()
{
    mVideoInputType = SIT_NONE;
    mVideoConnectorType = SIOCT_NONE;
    miVideoSlot = 0;
    miVideoCage = 0;
    miVideoInputNo = 0;
    miVideoPair = 0;
    msStreamBitRate.clear();
    msStreamResolution.clear();
}

bool cVideoSource::ParseVideo(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    SourceKeys_t keys{msVideoInputType, msVideoConnectorType, mVideoConnectorType, miVideoPair,
                      miVideoInputNo,   miVideoCage,          miVideoSlot};
    // Video sources are converted with the audio word list, as every
    // preset reader does.
    if (ApplySourceKeys(value, keys))
        mVideoInputType = cMeter::ConvertToSysInputTypeFromString(msVideoInputType.c_str(), false);
    uint32_t bitRate = 0;
    // The number is tried only when no string was read, so a bit rate given as the number 8000 is
    // kept as the text "8000".
    if (!ReadString(value, mqpreset::kStreamBitRate, msStreamBitRate) &&
        ReadUint(value, mqpreset::kStreamBitRate, bitRate))
        msStreamBitRate = std::to_string(bitRate);
    ReadString(value, mqpreset::kStreamResolution, msStreamResolution);
    return true;
}
