/*
 * Turns a stream of 100 ms power blocks into loudness and true-peak readings. Each block first
 * enters the 3 s window and the peak tracking, then the 400 ms window. After a reset, three blocks
 * only fill that window; from the fourth on, each momentary reading is binned, put in the shared
 * ring and passed to the integrators. Slower readings are refreshed at fixed positions of a
 * ten-block cycle, and FillLuData converts the float results into the integer record. LoudCalcInit
 * has to succeed before blocks are accepted.
 */
#include "LoudCalcBase.h"

#include "Bin.h"
#include "CircBuf.h"
#include "LoudConfigUser.h"
#include "LoudInteg.h"
#include "PowerScale.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {

// Relative gates in LU, passed to the integrators when LoudCalcInit builds them.
constexpr float kProgramGate = -10.0f;
constexpr float kIntegratedGate = -10.0f;
constexpr float kRangeGate = -20.0f;
constexpr uint8_t kCycleBlocks = 10;
// Cycle positions at which the once-a-second readings are taken.
constexpr uint8_t kLraAt = 2;
// Differs from the other two positions, so one block takes at most one of the three integrator
// readings.
constexpr uint8_t kProgramAt = 4;
constexpr uint8_t kIntegratedAt = 7;
// 20*log10(32768): a true-peak sample of 32768 is 0 dBTP.
constexpr double kTruePeakFullScaleDb = 90.3087;

// Limits before narrowing: 40000 becomes 32767 instead of changing sign.
int16_t SaturateInt16(long value)
{
    if (value > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    if (value < std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
}

// Tenths of a LU, halves away from zero; -990 for "no value".
int16_t LoudnessRecord(float value)
{
    // Written as a negated comparison so that NaN also counts as "no value". A reading of -23.04
    // gives -230.
    if (!(value > kLuNoValue))
        return kLuNoLoudness;
    return SaturateInt16(std::lround(value * 10.0f));
}

// Hundredths of a dB, halves away from zero; -9900 for "no value".
int16_t TruePeakRecord(float value)
{
    if (!(value > kLuNoValue))
        return kLuNoTruePeak;
    return SaturateInt16(std::lround(value * 100.0f));
}

} // namespace

cLoudCalcBase::cLoudCalcBase(const cPowerScale& scale, const LoudConfigUser_t& config)
    : mScale(scale), mConfig(config)
{
}

// Defined here, where cCircBuf and cLoudInteg are complete types; the header only declares them,
// and unique_ptr needs the full type to delete.
cLoudCalcBase::~cLoudCalcBase() = default;

int cLoudCalcBase::LoudCalcInit()
{
    try {
        // Rings come first because the integrators receive raw pointers to them. Program and
        // integrated loudness share one ring, as both are fed the same momentary readings.
        pCbBinMomLoud = std::make_unique<cCircBuf>(kMomentaryRingSize);
        pCbBinLra = std::make_unique<cCircBuf>(kLraRingSize);
        pProgramLoud = std::make_unique<cLoudInteg>(mScale, kProgramGate, pCbBinMomLoud.get());
        pIntegLoud = std::make_unique<cLoudInteg>(mScale, kIntegratedGate, pCbBinMomLoud.get());
        pLraLoud = std::make_unique<cLoudInteg>(mScale, kRangeGate, pCbBinLra.get());
    } catch (const std::bad_alloc&) {
        LoudCalcCleanup();
        return -1;
    }
    LoudCalcReset();
    return 0;
}

// Integrators go before the rings they point to. Releasing pCbBinMomLoud makes IsInitialised
// false, so later blocks are ignored.
void cLoudCalcBase::LoudCalcCleanup()
{
    pLraLoud.reset();
    pIntegLoud.reset();
    pProgramLoud.reset();
    pCbBinLra.reset();
    pCbBinMomLoud.reset();
}

// Blocks and sums are cleared together, because each update subtracts the leaving block from a sum
// that must match its window. Zeroed SampleCounts make the 400 ms window fill again before the
// next reading.
void cLoudCalcBase::ResetBlocks()
{
    for (uint64_t& block : DspCircBuf)
        block = 0;
    DspCircBufIndex = 0;
    DspPowerSum.Clear();
    for (uint64_t& block : mShortTermBlocks)
        block = 0;
    mShortTermIndex = 0;
    mShortTermCount = 0;
    mShortTermSum.Clear();
    SampleCounts = {};
}

void cLoudCalcBase::LoudCalcReset()
{
    ResetBlocks();
    if (IsInitialised()) {
        pCbBinMomLoud->Reset();
        pCbBinLra->Reset();
        pProgramLoud->Reset(kProgramWindow);
        // Momentary readings arrive ten per second, so seconds become a count: the longest window,
        // 7200 s, gives 72000 readings. The range window needs no factor because it gets one
        // reading per second.
        pIntegLoud->Reset(mConfig.IntegWinSecs * kCycleBlocks);
        pLraLoud->Reset(mConfig.LraWinTime);
    }
    LoudCalcResultsAll = {kLuNoValue, kLuNoValue, kLuNoValue, kLuNoValue,
                          kLuNoValue, 0.0f,       kLuNoValue, kLuNoValue};
    LuData = kLuDataInvalid;
    mTruePeakRec = kLuNoTruePeak;
    mMaxTruePeakRec = kLuNoTruePeak;
}

// Keeps a running sum, so the cost does not depend on the window length: the oldest block leaves,
// the new one takes its slot and the index moves on. Empty slots hold 0 and still count in the
// divisor, so a first block of power P gives a mean of P / 4.
float cLoudCalcBase::MomLoudnessUpdate(uint64_t power)
{
    const uint64_t leaving = DspCircBuf[DspCircBufIndex];
    DspCircBuf[DspCircBufIndex] = power;
    DspCircBufIndex = static_cast<uint8_t>((DspCircBufIndex + 1) % kMomentaryBlocks);
    if (!DspPowerSum.Subtract(leaving)) {
        std::printf("LOUD C ERR: ");
        std::printf("DspCircBuf underflow.\n");
        DspPowerSum.Clear();
    }
    DspPowerSum.Add(power);
    float momentary = kLuNoValue;
    if (!DspPowerSum.Below(kMomentaryBlocks)) {
        const uint64_t mean = DspPowerSum.MeanOver(kMomentaryBlocks);
        momentary = static_cast<float>(mScale.LoudnessOf(static_cast<double>(mean)));
    }
    // Also runs for the blocks that fill the window, before Momentary itself is first set.
    if (momentary > LoudCalcResultsAll.MaxMomentary)
        LoudCalcResultsAll.MaxMomentary = momentary;
    return momentary;
}

void cLoudCalcBase::ShortTermAdd(uint64_t power)
{
    // The window's sum holds the leaving block, so this never fails.
    (void)mShortTermSum.Subtract(mShortTermBlocks[mShortTermIndex]);
    // Overwritten only after the old value has been subtracted. Until the window is full the old
    // value is 0 and the subtraction changes nothing.
    mShortTermBlocks[mShortTermIndex] = power;
    mShortTermSum.Add(power);
    mShortTermIndex = static_cast<uint8_t>((mShortTermIndex + 1) % kShortTermBlocks);
    // Stops at 30. ShortTermLoudness divides by this count, and TakeReadings uses it to tell
    // whether the window is full.
    if (mShortTermCount < kShortTermBlocks)
        ++mShortTermCount;
}

// Ungated mean power of the blocks of the last 3 s (of those since the reset
// while the window fills).
float cLoudCalcBase::ShortTermLoudness() const
{
    if (mShortTermCount == 0)
        return kLuNoValue;
    const uint64_t mean = mShortTermSum.MeanOver(mShortTermCount);
    if (mean == 0)
        return kLuNoValue;
    return static_cast<float>(mScale.LoudnessOf(static_cast<double>(mean)));
}

void cLoudCalcBase::TruePeakUpdate(uint16_t truePeak)
{
    LoudCalcResultsAll_s& r = LoudCalcResultsAll;
    // Zero has no logarithm and is reported as "no value".
    if (truePeak == 0) {
        r.TruePeak = kLuNoValue;
        mTruePeakRec = kLuNoTruePeak;
    } else {
        // A sample of 16384 gives about 84.29 - 90.31 = -6.02 dBTP, stored as -602.
        const float logPeak = 20.0f * std::log10(static_cast<float>(truePeak));
        r.TruePeak = static_cast<float>(static_cast<double>(logPeak) - kTruePeakFullScaleDb);
        if (r.TruePeak < kLuNoValue)
            r.TruePeak = kLuNoValue;
        mTruePeakRec = TruePeakRecord(r.TruePeak);
    }
    if (r.MaxTruePeak < r.TruePeak) {
        r.MaxTruePeak = r.TruePeak;
        mMaxTruePeakRec = mTruePeakRec;
    } else {
        mMaxTruePeakRec = TruePeakRecord(r.MaxTruePeak);
    }
}

// Expects Momentary and the short-term window to include the current block already, and MomSample
// to have been advanced.
void cLoudCalcBase::TakeReadings()
{
    LoudCalcResultsAll_s& r = LoudCalcResultsAll;
    const uint16_t bin = Cbin::GetBinIndx(r.Momentary);
    // Written once, before both integrators take the same bin. The ring has 72001 slots, so with
    // the newest entry in place the one 72000 readings older is still there.
    pCbBinMomLoud->AddElement(bin);
    pProgramLoud->AddNewSample(bin);
    pIntegLoud->AddNewSample(bin);
    r.ShortTerm = ShortTermLoudness();

    const uint8_t position = SampleCounts.MomSample;
    if (position == kLraAt)
        r.LRA = pLraLoud->GetLra();
    if (position == kIntegratedAt)
        r.Integrated = pIntegLoud->GetGatedLkfsReading();
    if (position == kProgramAt)
        r.Program = pProgramLoud->GetGatedLkfsReading();
    // At position 10 the counter returns to 0, so the next block is position 1 again.
    if (position >= kCycleBlocks) {
        SampleCounts.MomSample = 0;
        // The range takes only full 3 s readings (EBU Tech 3342).
        if (mShortTermCount == kShortTermBlocks) {
            // After a reset, position 10 falls on blocks 13, 23 and 33. The window is full from
            // block 30, so block 33 supplies the first range reading.
            const uint16_t shortTermBin = Cbin::GetBinIndx(r.ShortTerm);
            pCbBinLra->AddElement(shortTermBin);
            pLraLoud->AddNewSample(shortTermBin);
        }
    }
}

void cLoudCalcBase::FillLuData()
{
    const LoudCalcResultsAll_s& r = LoudCalcResultsAll;
    LuData.MaxMomentary = LoudnessRecord(r.MaxMomentary);
    LuData.Momentary = LoudnessRecord(r.Momentary);
    LuData.ShortTerm = LoudnessRecord(r.ShortTerm);
    LuData.Integrated = LoudnessRecord(r.Integrated);
    LuData.Program = LoudnessRecord(r.Program);
    // Truncated, unlike the rounded loudness values: 7.96 LU is stored as 79.
    LuData.Lra = SaturateInt16(static_cast<long>(r.LRA * 10.0f));
    // Both peak records were already converted by TruePeakUpdate, which therefore runs earlier in
    // the same block.
    LuData.MaxTruePeak = mMaxTruePeakRec;
    LuData.TruePeak = mTruePeakRec;
}

void cLoudCalcBase::LoudCalcUpdate(uint64_t NewLoudSample, uint16_t TruePeak_in)
{
    if (!IsInitialised())
        return;
    ShortTermAdd(NewLoudSample);
    // Every block's peak counts, also while the first 400 ms fill.
    TruePeakUpdate(TruePeak_in);
    // The first three blocks after a reset end here, leaving LuData at kLuDataInvalid until the
    // fourth.
    if (SampleCounts.DspSubSample < kMomentaryBlocks - 1) {
        ++SampleCounts.DspSubSample;
        MomLoudnessUpdate(NewLoudSample);
        return;
    }
    ++SampleCounts.MomSample;
    LoudCalcResultsAll.Momentary = MomLoudnessUpdate(NewLoudSample);
    TakeReadings();
    FillLuData();
}
