#pragma once
// The loudness calculator of one meter set and cluster: takes one 100 ms
// block at a time (the weighted power sum of the programme's channels on the
// board's power scale, and the block's true-peak sample) and keeps the
// readings of ITU-R BS.1770-4 / EBU R128:
//   Momentary     mean power of the last 400 ms (4 blocks), every block;
//   ShortTerm     ungated mean power of the last 3 s (30 blocks), every block;
//   Integrated    gated (-70 LU absolute, -10 LU relative) mean of the
//                 momentary readings of the user's window, once a second;
//   Program       the same over the last 2 hours, once a second;
//   LRA           loudness range of the short-term readings of the user's
//                 range window (one per second, EBU Tech 3342), once a second;
//   TruePeak      the block's true peak, MaxTruePeak the maximum since reset.
// Single-threaded: every call comes from the program's reactor thread.

#include "LoudnessData.h"
#include "WideSum.h"

#include <cstdint>
#include <memory>

class cCircBuf;
class cLoudInteg;
class cPowerScale;
struct LoudConfigUser_t;

class cLoudCalcBase
{
public:
    static constexpr uint32_t kMomentaryRingSize = 72001;
    static constexpr uint32_t kLraRingSize = 10801;
    static constexpr uint32_t kProgramWindow = 72000;
    static constexpr uint32_t kMomentaryBlocks = 4;
    static constexpr uint32_t kShortTermBlocks = 30;

    // The configuration is read at every reset (the two windows).
    cLoudCalcBase(const cPowerScale& scale, const LoudConfigUser_t& config);
    ~cLoudCalcBase();
    cLoudCalcBase(const cLoudCalcBase&) = delete;
    cLoudCalcBase& operator=(const cLoudCalcBase&) = delete;

    // Builds the rings and integrators and resets. 0 on success, -1 when
    // memory ran out (nothing is kept then).
    [[nodiscard]] int LoudCalcInit();
    // Starts a new measurement with the configuration's current windows.
    void LoudCalcReset();
    // One 100 ms block; ignored before LoudCalcInit.
    void LoudCalcUpdate(uint64_t NewLoudSample, uint16_t TruePeak_in);
    void LoudCalcCleanup();

    bool IsInitialised() const { return pCbBinMomLoud != nullptr; }
    const LoudnessData_t& GetLuData() const { return LuData; }
    const LoudCalcResultsAll_s& GetResults() const { return LoudCalcResultsAll; }

private:
    struct SampleCounts_s
    {
        uint8_t DspSubSample; // blocks taken before the first momentary reading (0..3)
        uint8_t MomSample;    // position in the one-second cycle (1..10)
    };

    float MomLoudnessUpdate(uint64_t power);
    void ShortTermAdd(uint64_t power);
    float ShortTermLoudness() const;
    void TakeReadings();
    void TruePeakUpdate(uint16_t truePeak);
    void FillLuData();
    void ResetBlocks();

    const cPowerScale& mScale;
    const LoudConfigUser_t& mConfig;

    // 400 ms window of block powers; the sum is wide enough for four
    // maximal blocks.
    uint64_t DspCircBuf[kMomentaryBlocks] = {};
    uint8_t DspCircBufIndex = 0;
    cWideSum DspPowerSum;

    // 3 s window of block powers.
    uint64_t mShortTermBlocks[kShortTermBlocks] = {};
    uint8_t mShortTermIndex = 0;
    uint8_t mShortTermCount = 0;
    cWideSum mShortTermSum;

    SampleCounts_s SampleCounts = {};
    LoudCalcResultsAll_s LoudCalcResultsAll = {};
    LoudnessData_t LuData = kLuDataInvalid;
    int16_t mTruePeakRec = kLuNoTruePeak;
    int16_t mMaxTruePeakRec = kLuNoTruePeak;

    std::unique_ptr<cCircBuf> pCbBinMomLoud;
    std::unique_ptr<cCircBuf> pCbBinLra;
    std::unique_ptr<cLoudInteg> pProgramLoud;
    std::unique_ptr<cLoudInteg> pIntegLoud;
    std::unique_ptr<cLoudInteg> pLraLoud;
};
