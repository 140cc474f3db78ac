#include "ConformanceRun.h"

#include "Ebur128Reference.h"
#include "LogicStandIn.h"
#include "TestSignal.h"

#include <algorithm>

namespace {

constexpr double kAbsoluteGate = -70.0;
constexpr size_t kShortTermEvery = 5;

// engine and reference each pick a reading out of a record, and select is given the 1-based block
// number.
template <typename Engine, typename Reference, typename Select>
double MaxDeviation(const std::vector<ConformanceBlock_t>& blocks, size_t from, Engine engine,
                    Reference reference, Select select, size_t* compared)
{
    double worst = 0.0;
    size_t count = 0;
    // from counts from 1. 0 is treated like 1, since 0 - 1 would wrap round to a huge index and
    // skip every block.
    for (size_t i = from == 0 ? 0 : from - 1; i < blocks.size(); ++i) {
        const double ref = reference(blocks[i]);
        // Written as !(ref > gate) so that NaN, which compares false with everything, is skipped
        // too; ref <= gate would let it through.
        if (!select(i + 1) || !(ref > kAbsoluteGate))
            continue;
        worst = std::max(worst, std::fabs(engine(blocks[i]) - ref));
        ++count;
    }
    // The count tells a true deviation of 0 from a run in which no block qualified.
    if (compared != nullptr)
        *compared = count;
    return worst;
}

} // namespace

// The scale is kept by reference and must outlive this object.
cConformanceRun::cConformanceRun(const cPowerScale& scale, std::vector<double> weights,
                                 std::vector<int> channelMap, bool truePeak)
    : mWeights(std::move(weights)), mChannelMap(std::move(channelMap)), mTruePeak(truePeak),
      mScale(scale)
{
    mConfig.IntegWinSecs = kIntegWinSecsMax;
    mConfig.LraWinTime = kLraWinTimeMax;
}

bool cConformanceRun::Run(const cTestSignal& signal)
{
    cEbur128Reference reference(mChannelMap, mTruePeak);
    cLoudCalcBase engine(mScale, mConfig);
    if (!reference.Ok() || engine.LoudCalcInit() != 0)
        return false;
    cLogicStandIn logic(mScale, mWeights, mTruePeak);
    std::vector<LogicBlock_t> blocks;
    const size_t channels = signal.Channels();
    const float* samples = signal.Samples().data();
    const size_t frames = signal.Frames();
    // Only whole blocks are fed, so both sides cover the same audio: of 10000 frames, 9600 are
    // used and the last 400 reach neither.
    for (size_t f = 0; f + cLogicStandIn::kBlockFrames <= frames; f += cLogicStandIn::kBlockFrames) {
        const float* block = samples + f * channels;
        // AddFrames appends, so an uncleared vector would pass the engine earlier blocks again.
        blocks.clear();
        logic.AddFrames(block, cLogicStandIn::kBlockFrames, blocks);
        reference.AddFrames(block, cLogicStandIn::kBlockFrames);
        for (const LogicBlock_t& b : blocks) {
            // As the raw-data readers pass them: a zero power or peak as 1.
            engine.LoudCalcUpdate(b.power == 0 ? 1 : b.power, b.truePeak == 0 ? 1 : b.truePeak);
            // The block being handled isn't stored yet, hence size() + 1 as its 1-based number.
            const size_t number = mBlocks.size() + 1;
            // libebur128 sums its whole 3 s buffer for each short-term
            // reading: every fifth block keeps the suite fast.
            const double shortTerm = number % kShortTermEvery == 0 ? reference.ShortTerm() : NAN;
            ConformanceBlock_t record{engine.GetResults(), engine.GetLuData(), reference.Momentary(),
                                      shortTerm, NAN};
            // Asked on blocks 7, 17, 27 and so on for Program and 10, 20, 30 and so on for
            // Integrated. Elsewhere the NaN stays and MaxDeviation passes over the block.
            if (ProgramFresh(number) || IntegratedFresh(number))
                record.refIntegrated = reference.Integrated();
            mBlocks.push_back(record);
        }
    }
    mRefRange = reference.LoudnessRange();
    if (mTruePeak)
        mRefMaxTruePeakDb = reference.MaxTruePeakDb();
    // A signal shorter than one block of 4800 frames ends here as false.
    return !mBlocks.empty();
}

double cConformanceRun::MaxMomentaryDeviation(size_t from, size_t* compared) const
{
    return MaxDeviation(
        mBlocks, from, [](const ConformanceBlock_t& b) { return b.engine.Momentary; },
        [](const ConformanceBlock_t& b) { return b.refMomentary; }, [](size_t) { return true; },
        compared);
}

// The reference is NaN on four blocks out of five, so compared counts about a fifth of the blocks
// though select accepts all.
double cConformanceRun::MaxShortTermDeviation(size_t from, size_t* compared) const
{
    return MaxDeviation(
        mBlocks, from, [](const ConformanceBlock_t& b) { return b.engine.ShortTerm; },
        [](const ConformanceBlock_t& b) { return b.refShortTerm; }, [](size_t) { return true; },
        compared);
}

// refIntegrated is also filled on Integrated's blocks, so NaN alone doesn't pick the right ones:
// at block 10 the engine's Program would still date from block 7. ProgramFresh keeps such stale
// readings out.
double cConformanceRun::MaxProgramDeviation(size_t* compared) const
{
    return MaxDeviation(
        mBlocks, 1, [](const ConformanceBlock_t& b) { return b.engine.Program; },
        [](const ConformanceBlock_t& b) { return b.refIntegrated; }, ProgramFresh, compared);
}

double cConformanceRun::MaxIntegratedDeviation(size_t* compared) const
{
    return MaxDeviation(
        mBlocks, 1, [](const ConformanceBlock_t& b) { return b.engine.Integrated; },
        [](const ConformanceBlock_t& b) { return b.refIntegrated; }, IntegratedFresh, compared);
}
