#pragma once
// The card logic's 80 meters (measurement window entries 0x1800 + k: peak in
// the high, average in the low 16 bits) as levels in hundredths of a dB, and
// the record of the 16 display meters the main board maps onto them.
//
// The display-to-logic meter map and the signal-valid flag are shared by the
// meter, loudness and phase readers and outlive the reader itself: they are
// kept in a process-wide object of their own (created with the start values
// on first use; the start values again after SingletonRegistry::ResetAll).
// Process-wide (cSingleton); reactor thread only.

#include "cardservice/FpgaReg.h"
#include "cardservice/MeterData.h"
#include "LogSite.h"

#include <cstdint>

namespace cardd {

class cFpgaMeters : public cFpgaReg, public cLogSite<cFpgaMeters>
{
public:
    static constexpr int kLogicMeters = 80;
    static constexpr int kRecords = 5;
    static constexpr uint32_t kMeterEntries = 0x1800;

    static cFpgaMeters* GetInstance();
    static cFpgaMeters* Existing();
    static void DeleteInstance();

    // Level of a 16-bit meter word: 20 log10(value / 32767) in single
    // precision, times 100, truncated toward zero (0 reads as 1).
    static int16_t LevelOf(uint16_t value);

    // Reads the 80 meters in order; stops at the first failed access (that
    // meter and the later ones keep their levels). TRUE ON FAILURE.
    [[nodiscard]] bool ReadLevels();
    int16_t PeakLevel(int meter) const { return mPeak[meter]; }
    int16_t AverageLevel(int meter) const { return mAve[meter]; }

    // The record to publish (see the .cpp for the rules); an index above 4
    // gives the default record.
    const MeterData_s& GetMeterData(uint32_t phaseMask, uint32_t index, uint32_t presetCount);
    // Every level of the five records back to -9900.
    void ResetLevels();

    // The map: entry i names the logic meter shown as display meter i (-1:
    // none). SetMeterMap clears it and copies the first min(count, 8).
    static void SetMeterMap(const int32_t* meters, int count);
    static void ClearMeterMap();
    // Entry of a display meter (0..79; -1 for any other index).
    static int32_t MapEntry(int displayMeter);
    // The logic meter an entry names (taken modulo 256), or -1 when that is
    // beyond the 80 meters.
    static int LogicMeterOf(int32_t entry);

    static void SetSignalValid(bool valid);
    static bool IsSignalValid();

private:
    friend class cSingleton<cFpgaMeters>;
    cFpgaMeters();
    ~cFpgaMeters() = default;

    static constexpr int kMapFromMessage = 8;

    MeterData_s mRecords[kRecords];
    int16_t mPeak[kLogicMeters];
    int16_t mAve[kLogicMeters];
};

} // namespace cardd
