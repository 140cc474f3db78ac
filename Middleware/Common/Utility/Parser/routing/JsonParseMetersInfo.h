#pragma once
// The front-panel meter slots of a preset document ("AppPresetConfiguration"),
// read straight from the document without a preset model.

#include <cstdint>

// One front-panel meter slot.
struct DisplaySlotConfig_t
{
    bool MuteOnRecall;
    uint8_t DisplayNumber; // meter number, counted from 1
    char ClusterName[16];  // at most 15 characters, zero-terminated
    uint8_t ClusterId;     // running cluster number, counted from 1
    char ChanRoute[24];    // the meter's speaker text, at most 23 characters
    uint8_t ChannelNumber;
    bool PhaseShow;
    int16_t VolumeDb;
};

class cJsonParseMetersInfo
{
public:
    static constexpr int kSlots = 16;

    cJsonParseMetersInfo() = default;

    // Fills the kSlots slots (slot i = meter i + 1) from the document's
    // clusters and meters. 0 when applied, -1 when refused (broken JSON,
    // "Repub" true, no clusters or no meters); slots and fields the document
    // does not cover keep the caller's values. A cluster reaching beyond
    // meter 16 or starting below meter 1 stops it and every later cluster.
    int ParseWebCluster(const char* text, DisplaySlotConfig_t* slots);

    // The last "PhasePairs" bit mask (bit k: meters 2k+1 and 2k+2).
    int GetPhase() const { return iPhase; }
    void SetPhase(int phase) { iPhase = phase; }
    bool IsOriginFromFp() const { return mbOriginFromFp; }
    void SetOriginFromFp(bool fromFp) { mbOriginFromFp = fromFp; }

private:
    uint8_t ThisClusterId = 0;
    int iPhase = 0;
    bool mbOriginFromFp = false;
};
