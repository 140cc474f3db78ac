/*
 * Reads a stream command into members that are reset first, so nothing carries over from an
 * earlier message. The start flag decides how far the parse goes: a stop leaves the remaining
 * members at their reset values. Cluster numbers from the message and from the caller pass through
 * the same upper limit.
 */
#include "JsonParseStreamInfo.h"

#include "ControlJson.h"
#include "JsonHelpers.h"
#include "MqStreamingStatus.h"
#include "PeerMessageParse.h"

#include <rapidjson/document.h>

int32_t cJsonParseStreamInfo::LimitCluster(int64_t cluster) const
{
    // The 64-bit parameter lets an unsigned default such as 4294967295 be compared by value,
    // giving -1. With a highest identifier of 16, 16 passes and 17 gives -1.
    return cluster > miHighestClusterId ? -1 : static_cast<int32_t>(cluster);
}

int cJsonParseStreamInfo::ParseStreamInfo(const char* text, unsigned defaultCluster,
                                          unsigned defaultMeterSet)
{
    miClusterId = -1;
    miMeterSet = 0;
    muCmdTS = 0;
    miUserID = 0;
    mbStart = false;
    mbSpare = false;

    rapidjson::Document doc;
    if (!PEER_PARSE_OBJECT(doc, text)) {
        SITE_ERROR_LIMITED("Failed to parse message setting default to %lu",
                         static_cast<unsigned long>(defaultCluster));
        miMeterSet = static_cast<int32_t>(defaultMeterSet);
        miClusterId = LimitCluster(defaultCluster);
        return 0;
    }
    // The caller's defaults are not applied here; the members keep their reset values.
    if (!jsonhelpers::ReadBool(doc, mqstreaming::kStart, mbStart))
        return 0;
    if (mbStart) {
        int32_t cluster = 0;
        if (controljson::ReadNonNegativeInt(doc, mqstreaming::kClusterId, cluster))
            miClusterId = LimitCluster(cluster);
        controljson::ReadNonNegativeInt(doc, mqstreaming::kMeterSet, miMeterSet);
        jsonhelpers::ReadUint(doc, mqstreaming::kCmdTS, muCmdTS);
        controljson::ReadNonNegativeInt(doc, mqstreaming::kUserId, miUserID);
    }
    return 1;
}
