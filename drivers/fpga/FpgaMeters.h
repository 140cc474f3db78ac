#pragma once
// Level pairs (peak, average) of the 80 logic meters behind the meter index
// register (MAP 54 -> 55, 56), in hundredths of a dB, laid out per program for
// the meter message.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"
#include "MqMeterData.h"

// One program's meter record as the service publishes it ("MeterData").
struct FpgaMeterData_t {
    int16_t average[16];
    int16_t peak[16];
    uint32_t pairMask;
    uint32_t one;         // always 1
    uint32_t channelMask;
    uint32_t presetCount;
};

class cFpgaMeters : public cFpgaReg, public cFpgaSingleton<cFpgaMeters>
{
public:
    static constexpr int kPrograms = 5;
    static constexpr int kSlots = 16;
    static constexpr int kMeters = 80;
    static constexpr int16_t kNoSignal = MqMeterData::kNoSignal; // the level the meter data carries then
    static constexpr int16_t kPhaseFloor = -5000; // -50.00 dB

    cFpgaMeters();
    // Every program record's levels to -9900.
    void Init();
    // 0, or the failure bits of the first failing meter (reading stops there).
    [[nodiscard]] int ReadPeakRms80();
    // The display meters of every program from the logic meters last read.
    void CopyMeters();
    // The program's record filled for publishing, or the default record (no
    // signal) when program > 4 or the meters are not valid. A pair's bit of
    // phaseMask is kept only while both of its slots have a source and
    // average at least kPhaseFloor.
    const FpgaMeterData_t& GetMeterData(uint32_t phaseMask, uint32_t program, uint32_t presetCount);

    // hundredths of a dB of a 16-bit level word (32767 = 0 dB, floor -9030).
    static int16_t LevelFromWord(uint32_t word);

    FpgaMeterData_t mPrograms[kPrograms];
    int16_t miAverage[kMeters];
    int16_t miPeak[kMeters];
    uint32_t muSlotEnabled[kPrograms][kSlots];
    bool mbValid = false;

    SITE_LOG_MEMBERS

private:
    static FpgaMeterData_t mDefault;
};
