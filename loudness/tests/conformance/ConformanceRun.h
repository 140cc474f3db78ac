#pragma once
// Runs one test signal through the logic stand-in into the loudness engine,
// and the same PCM through libebur128, block by block, recording both
// readings after every 100 ms block.
//
// The engine is set up for whole-programme readings: an integrated window of
// 7200 s and a range window of 10800 s, so that Integrated, Program and LRA
// cover the same audio as libebur128's integrated loudness and range.

#include "LoudCalcBase.h"
#include "LoudConfigUser.h"

#include <cmath>
#include <cstddef>
#include <vector>

class cPowerScale;
class cTestSignal;

struct ConformanceBlock_t
{
    LoudCalcResultsAll_s engine;
    LoudnessData_t record;
    double refMomentary;
    double refShortTerm;  // NaN on blocks where libebur128 was not asked
    double refIntegrated; // NaN unless the engine took its readings this block
};

class cConformanceRun
{
public:
    // Blocks (1-based) at which the engine takes its once-a-second readings:
    // the first momentary reading comes with block 4, then a 10-block cycle.
    static bool ProgramFresh(size_t block) { return block >= 7 && (block - 7) % 10 == 0; }
    static bool IntegratedFresh(size_t block) { return block >= 10 && block % 10 == 0; }
    static bool RangeFresh(size_t block) { return block >= 5 && (block - 5) % 10 == 0; }

    cConformanceRun(const cPowerScale& scale, std::vector<double> weights, std::vector<int> channelMap,
                    bool truePeak);

    // Runs the whole signal; false when libebur128 or the engine could not be set up.
    bool Run(const cTestSignal& signal);

    const std::vector<ConformanceBlock_t>& Blocks() const { return mBlocks; }
    const ConformanceBlock_t& Last() const { return mBlocks.back(); }
    double RefRange() const { return mRefRange; }
    double RefMaxTruePeakDb() const { return mRefMaxTruePeakDb; }

    // Largest |engine - libebur128| from block `from` (1-based) on, over the
    // blocks where libebur128 reads above the absolute gate; also counts them.
    double MaxMomentaryDeviation(size_t from, size_t* compared = nullptr) const;
    double MaxShortTermDeviation(size_t from, size_t* compared = nullptr) const;
    // Over the blocks where the engine's Program / Integrated were just taken.
    double MaxProgramDeviation(size_t* compared = nullptr) const;
    double MaxIntegratedDeviation(size_t* compared = nullptr) const;

private:
    std::vector<double> mWeights;
    std::vector<int> mChannelMap;
    bool mTruePeak;
    const cPowerScale& mScale;
    LoudConfigUser_t mConfig;
    std::vector<ConformanceBlock_t> mBlocks;
    double mRefRange = NAN;
    double mRefMaxTruePeakDb = NAN;
};
