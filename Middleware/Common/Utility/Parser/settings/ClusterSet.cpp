/*
 * Builds a fixed table of clusters once, answers lookups on it by index and refills it from a
 * preset's JSON array. The getters go through Find, which turns a bad index into null so that they
 * can fall back. In parsing, each element fills the cluster at its index, whose meter range is
 * then written into the meter set as cluster ids. Nothing is reset beforehand, so clusters past
 * the array's end keep their values and uncovered meters keep their old id.
 */
#include "ClusterSet.h"

#include "MeterSet.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>

cClusterSet::cClusterSet(int maxClusters) : miMaxClusters(maxClusters), miValidClustersCount(0)
{
    InitClusters();
}

cClusterSet::~cClusterSet()
{
    mClusters.clear();
}

void cClusterSet::InitClusters()
{
    for (int i = 0; i < miMaxClusters; ++i)
        mClusters[i] = std::make_shared<cCluster>(i);
}

// Clears the clusters in place and keeps the map, so owners handed out by GetCluster still share
// the live objects.
void cClusterSet::ResetClusterSet()
{
    miValidClustersCount = 0;
    for (auto& entry : mClusters)
        entry.second->ResetCluster();
}

cCluster* cClusterSet::Find(int cluster) const
{
    if (cluster < 0 || cluster >= miMaxClusters)
        return nullptr;
    auto it = mClusters.find(cluster);
    return it == mClusters.end() ? nullptr : it->second.get();
}

int cClusterSet::GetFirstMeter(int cluster, int def) const
{
    const cCluster* c = Find(cluster);
    return c == nullptr ? def : c->GetFirstMeter();
}

int cClusterSet::GetNumberOfMeters(int cluster, int def) const
{
    const cCluster* c = Find(cluster);
    return c == nullptr ? def : c->GetNumberOfMeters();
}

bool cClusterSet::GetMuteOnPresetRecall(int cluster, bool def) const
{
    const cCluster* c = Find(cluster);
    return c == nullptr ? def : c->GetMuteOnPresetRecall();
}

AudioChannelsClusterType_e cClusterSet::GetCusterType(int cluster) const
{
    const cCluster* c = Find(cluster);
    return c == nullptr ? ACCT_NONE : c->GetCusterType();
}

const char* cClusterSet::GetCusterTypeStr(int cluster) const
{
    const cCluster* c = Find(cluster);
    return c == nullptr ? nullptr : c->GetCusterTypeStr();
}

const char* cClusterSet::GetClusterName(int cluster) const
{
    const cCluster* c = Find(cluster);
    return c == nullptr ? nullptr : c->GetClusterName();
}

std::shared_ptr<cCluster> cClusterSet::GetCluster(int cluster) const
{
    if (Find(cluster) == nullptr)
        return nullptr;
    return mClusters.at(cluster);
}

bool cClusterSet::GetClusterForId(int id, cCluster& out) const
{
    const cCluster* c = Find(id);
    if (c == nullptr)
        return false;
    out = *c;
    return true;
}

bool cClusterSet::ParseClusterSet(const rapidjson::Value& value, cMeterSet* meters)
{
    if (!value.IsArray())
        return false;
    bool result = true;
    int count = 0;
    // Elements at or beyond n have no cluster and are ignored.
    int elements = static_cast<int>(std::min<rapidjson::SizeType>(value.Size(), INT32_MAX));
    for (int i = 0; i < elements; ++i) {
        cCluster* cluster = Find(i);
        if (cluster == nullptr)
            continue;
        // A failed element makes the result false but does not stop the loop; it is neither
        // counted nor linked to meters.
        if (!cluster->ParseCluster(value[static_cast<rapidjson::SizeType>(i)])) {
            result = false;
            continue;
        }
        int first = cluster->GetFirstMeter();
        int number = cluster->GetNumberOfMeters();
        // Without a meter set no cluster counts as valid. A number of 0 does count, though it
        // covers no meter.
        if (number < 0 || first == -1 || meters == nullptr)
            continue;
        ++count;
        // Only meters 0 to n-1 exist: walk just that part of the range, in
        // 64 bits so a huge first meter or count cannot overflow.
        int64_t end = std::min<int64_t>(int64_t(first) + number, meters->GetMaxAudioMeters());
        // With first 6, number 4 and 8 meters, end is min(10, 8) = 8, so meters 6 and 7 get id i.
        // Where ranges overlap, the later cluster wins.
        for (int64_t m = std::max<int64_t>(first, 0); m < end; ++m)
            meters->SetClusterId(static_cast<int>(m), i);
    }
    miValidClustersCount = count;
    return result;
}
