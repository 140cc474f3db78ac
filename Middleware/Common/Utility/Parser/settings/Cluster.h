#pragma once
// A named group of consecutive meters of one channel layout. The "Custer"
// spelling of the type accessors is the established interface.

#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <string>

class cCluster
{
public:
    explicit cCluster(int clusterId);

    int GetClusterId() const { return miClusterId; }
    void SetClusterId(int id) { miClusterId = id; }
    // Counted from 0; -1 = none.
    int GetFirstMeter() const { return miFirstMeter; }
    void SetFirstMeter(int meter) { miFirstMeter = meter; }
    int GetNumberOfMeters() const { return miNumberOfMeters; }
    void SetNumberOfMeters(int count) { miNumberOfMeters = count; }
    bool GetMuteOnPresetRecall() const { return mbMuteOnPresetRecall; }
    void SetMuteOnPresetRecall(bool mute) { mbMuteOnPresetRecall = mute; }
    AudioChannelsClusterType_e GetCusterType() const { return mClusterType; }
    void SetCusterType(AudioChannelsClusterType_e type) { mClusterType = type; }
    const char* GetCusterTypeStr() const { return msClusterType.c_str(); }
    void SetCusterTypeStr(const std::string& text) { msClusterType = text; }
    const char* GetClusterName() const { return msClusterName.c_str(); }
    void SetClusterName(const std::string& name) { msClusterName = name; }

    // One element of a preset's "Clusters"; false when it is not an object.
    // "FirstMeter" is counted from 1 in the document.
    bool ParseCluster(const rapidjson::Value& value);
    // Back to the defaults; the cluster id stays.
    void ResetCluster();

    // Substring search in a fixed order; the first word found decides.
    static AudioChannelsClusterType_e ConvertToClusterTypeFromString(const char* text);

private:
    int miClusterId;
    int miFirstMeter;
    int miNumberOfMeters;
    bool mbMuteOnPresetRecall;
    AudioChannelsClusterType_e mClusterType;
    std::string msClusterType;
    std::string msClusterName;
};
