/*
 * Fills one meter cluster from a JSON object and translates its type word to an enum. The
 * constructor sets defaults through ResetCluster, but ParseCluster does not reset, so whoever
 * reuses an object must do that first.
 */
#include "Cluster.h"

#include "JsonHelpers.h"
#include "MqPreset.h"
#include "WordTable.h"

#include <climits>

using namespace jsonhelpers;

cCluster::cCluster(int clusterId) : miClusterId(clusterId)
{
    ResetCluster();
}

void cCluster::ResetCluster()
{
    miFirstMeter = -1;
    miNumberOfMeters = 0;
    mbMuteOnPresetRecall = true;
    mClusterType = ACCT_NONE;
    msClusterType.clear();
    msClusterName.clear();
}

bool cCluster::ParseCluster(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    // Reading into a local keeps miFirstMeter unchanged when the read fails; a document value of 1
    // is stored as 0.
    int32_t first = 0;
    // The model counts from 0; INT_MIN has no predecessor and is skipped.
    if (ReadInt(value, mqpreset::kFirstMeter, first) && first != INT_MIN)
        miFirstMeter = first - 1;
    ReadInt(value, mqpreset::kNumberOfMeters, miNumberOfMeters);
    ReadBool(value, mqpreset::kMuteOnPresetRecall, mbMuteOnPresetRecall);
    if (ReadString(value, mqpreset::kType, msClusterType))
        mClusterType = ConvertToClusterTypeFromString(msClusterType.c_str());
    ReadString(value, mqpreset::kClusterName, msClusterName);
    return true;
}

AudioChannelsClusterType_e cCluster::ConvertToClusterTypeFromString(const char* text)
{
    // Order matters: a text holding both "None" and "Stereo" gives ACCT_NONE.
    static constexpr WordValue_t<AudioChannelsClusterType_e> kTypes[] = {
        {"None", ACCT_NONE},
        {"Mono", ACCT_MONO},
        {"Stereo", ACCT_STEREO},
        {"5.1", ACCT_5_1},
        {"7.1Surround", ACCT_7_1},
        {"Custom", ACCT_CUSTOM},
    };
    return FindFirstWord(text, kTypes, ACCT_NONE);
}
