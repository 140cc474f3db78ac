/*
 * Picks a constant layout for a decoder status and copies its clusters into one array of slots
 * held by the object. GetDolbyChannelConfig drives the work: it chooses the layout, clears the
 * slots, then has FillCluster write each cluster's meters under a running cluster id. Callers get
 * a pointer into that array, so a new call changes what an earlier caller still holds.
 */
#include "DolbyClusterHelper.h"

#include "FpText.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

cDolbyClusterHelper::cDolbyClusterHelper(QObject* parent)
    : QObject(parent)
{
    ClearAllConfigs();
}

// The key holds the number before any range check, so acmod 9 and acmod 7 compare unequal although
// ChooseLayout gives both the same layout.
DolbyLayoutKey_t cDolbyClusterHelper::LayoutKeyOf(const DecoderStatus_t& status)
{
    switch (status.CodecMode) {
    case mqdecoderstatus::kCodecModeDolbyE:
        return {1, status.ProgramConfig};
    case mqdecoderstatus::kCodecModeDolbyDigital:
    case mqdecoderstatus::kCodecModeDolbyDigitalPlus:
        return {2, status.Acmod};
    default:
        return {0, 0};
    }
}

const DolbyModeConfig_t* cDolbyClusterHelper::ChooseLayout(const DecoderStatus_t& status)
{
    switch (status.CodecMode) {
    case mqdecoderstatus::kCodecModeDolbyE:
        return GetDolbyEModeFromProgramConfig(status.ProgramConfig,
                                              static_cast<unsigned char>(status.CurrentProgram));
    case mqdecoderstatus::kCodecModeDolbyDigital:
    case mqdecoderstatus::kCodecModeDolbyDigitalPlus:
        return GetDolbyDModeFromAcmod(status.Acmod);
    default:
        return GetPcmConfig();
    }
}

void cDolbyClusterHelper::ClearAllConfigs()
{
    muNextClusterId = 1;
    std::memset(mSlots, 0, sizeof mSlots);
    for (DisplaySlotConfig_t& slot : mSlots)
        slot.MuteOnRecall = true;
}

DisplaySlotConfig_t* cDolbyClusterHelper::GetDolbyChannelConfig(const DecoderStatus_t* status)
{
    const DolbyModeConfig_t* layout = status != nullptr ? ChooseLayout(*status) : GetPcmConfig();
    qDebug() << "Number of Clusters " << layout->clusterCount;
    ClearAllConfigs();
    muSlotCount = 0;
    for (uint32_t c = 0; c < layout->clusterCount; ++c) {
        const DolbyClusterDef_t& cluster = layout->clusters[c];
        FillCluster(*layout, cluster);
        // This is one past the cluster's last meter, and the last cluster decides the result:
        // Downmix gives 9 + 2 = 11, which the clamp after the loop cuts to 10.
        muSlotCount = uint8_t(cluster.firstMeter + cluster.meterCount);
        ++muNextClusterId;
    }
    muSlotCount = std::min<uint8_t>(muSlotCount, kDolbyMeters);
    return mSlots;
}

// Only meters 1..10 exist; a definition reaching beyond them writes nothing
// there.
void cDolbyClusterHelper::FillCluster(const DolbyModeConfig_t& layout, const DolbyClusterDef_t& cluster)
{
    // Meters count from 1 and slots from 0: firstMeter 7 with meterCount 2 gives last = 8 and
    // fills mSlots[6] and mSlots[7].
    const int last = int(cluster.firstMeter) + int(cluster.meterCount) - 1;
    for (int meter = std::max(1, int(cluster.firstMeter)); meter <= std::min(last, kDolbyMeters); ++meter) {
        DisplaySlotConfig_t& slot = mSlots[meter - 1];
        CopyUtf8Prefix(slot.ClusterName, std::string(cluster.name, strnlen(cluster.name, sizeof cluster.name)));
        slot.ClusterId = muNextClusterId;
        slot.MuteOnRecall = cluster.muteOnRecall != 0;
        slot.DisplayNumber = uint8_t(meter);
        slot.ChannelNumber = uint8_t(meter);
        CopyUtf8Prefix(slot.ChanRoute,
                       GetDzOutputAssignStringFromEnum(static_cast<OutputAssign_e>(layout.routes[meter - 1])));
        slot.VolumeDb = 0;
    }
}
