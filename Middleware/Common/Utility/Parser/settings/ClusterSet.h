#pragma once
// The n clusters of a preset, keyed 0 to n-1 for the model's whole life.

#include "Cluster.h"

#include <rapidjson/fwd.h>

#include <map>
#include <memory>

class cMeterSet;

typedef std::map<int, std::shared_ptr<cCluster>> ClusterMap_t;

class cClusterSet
{
public:
    explicit cClusterSet(int maxClusters);
    ~cClusterSet();

    // Out-of-range clusters give the default, ACCT_NONE, null or an empty owner.
    int GetFirstMeter(int cluster, int def) const;
    int GetNumberOfMeters(int cluster, int def) const;
    bool GetMuteOnPresetRecall(int cluster, bool def) const;
    AudioChannelsClusterType_e GetCusterType(int cluster) const;
    const char* GetCusterTypeStr(int cluster) const;
    const char* GetClusterName(int cluster) const;
    std::shared_ptr<cCluster> GetCluster(int cluster) const;
    // Copies every field of cluster id into out; false (out untouched) when
    // there is no such cluster.
    bool GetClusterForId(int id, cCluster& out) const;

    int GetMaxClusters() const { return miMaxClusters; }
    int GetValidClustersCount() const { return miValidClustersCount; }
    void SetValidClustersCount(int count) { miValidClustersCount = count; }

    // The "Clusters" array; element i is cluster i, elements beyond n are
    // ignored. With meters given, every meter a valid cluster covers gets
    // that cluster's id. The result is the AND over the elements.
    bool ParseClusterSet(const rapidjson::Value& value, cMeterSet* meters);
    void ResetClusterSet();

protected:
    void InitClusters();

private:
    cCluster* Find(int cluster) const;

    ClusterMap_t mClusters;
    int miMaxClusters;
    int miValidClustersCount;
};
