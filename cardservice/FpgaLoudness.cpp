/*
 * Copies the newest loudness block from the measurement memory into mPeaks and mSums, and hands
 * out the channels on display. ReadBlock has to be called repeatedly to follow the write pointer;
 * GetData only reads the stored copies, choosing them through the meter map that cFpgaMeters owns.
 */
#include "cardservice/FpgaLoudness.h"

#include "cardservice/CreationError.h"
#include "cardservice/FpgaMeters.h"

namespace cardd {

namespace {

// The signal-valid flag as the program starts.
struct LoudnessShared_t {
    // This flag is separate from the one in cFpgaMeters; setting one leaves the other unchanged.
    bool signalValid = false;
};

LoudnessShared_t& LoudnessShared() { return *cStaticState<LoudnessShared_t>::Get(); }

} // namespace

void cFpgaLoudness::SetSignalValid(bool valid) { LoudnessShared().signalValid = valid; }
bool cFpgaLoudness::IsSignalValid() { return LoudnessShared().signalValid; }

cFpgaLoudness* cFpgaLoudness::GetInstance()
{
    return cSingleton<cFpgaLoudness>::GetOrCreate([] { return new cFpgaLoudness(); }, PrintCreationException);
}

cFpgaLoudness* cFpgaLoudness::Existing() { return cSingleton<cFpgaLoudness>::Existing(); }
void cFpgaLoudness::DeleteInstance() { cSingleton<cFpgaLoudness>::Delete(); }

cFpgaLoudness::cFpgaLoudness() : cFpgaReg(cFpgaCore::kMeasurementBase)
{
    mpLogger = Logger::GetInstance();
    // The map is shared, so creating this reader discards a map set earlier.
    cFpgaMeters::ClearMeterMap();
}

uint32_t cFpgaLoudness::PageOf(uint32_t writePointer)
{
    if (writePointer < 80 || writePointer >= 976)
        return 0;
    // For example, 207 gives 1 + 127 / 128 = 1 and 208 gives 1 + 128 / 128 = 2.
    return 1 + (writePointer - 80) / 128;
}

bool cFpgaLoudness::ReadChannel(uint32_t page, uint32_t channel)
{
    const uint32_t base = page * kPageEntries;
    uint32_t peak = 0, high = 0, low = 0;
    // All three words go to locals first, so a failure part way never pairs a new peak with an old
    // sum.
    if (!ReadEntry(kPeakEntries + base + channel, peak) || !ReadEntry(base + 2 * channel, high) ||
        !ReadEntry(base + 2 * channel + 1, low))
        return false;
    mPeaks[channel] = peak;
    mSums[channel] = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool cFpgaLoudness::ReadBlock()
{
    uint32_t wp = 0;
    if (!ReadWord(kLoudnessWpReg, wp)) {
        ++mErrors;
        return true;
    }
    if (wp == mlLastWp)
        return false;
    // Noted before the reads, so a page with failed channels is not read again until the pointer
    // moves.
    mlLastWp = wp;
    const uint32_t page = PageOf(wp);
    bool failed = false;
    for (uint32_t c = 0; c < kChannels; ++c)
        failed = !ReadChannel(page, c) || failed;
    if (failed)
        ++mErrors;
    return failed;
}

void cFpgaLoudness::GetData(int index, uint64_t (&sums)[kDisplayChannels],
                            uint32_t (&peaks)[kDisplayChannels]) const
{
    const bool shown = index == 0 && IsSignalValid();
    for (int k = 0; k < kDisplayChannels; ++k) {
        const int e = shown ? cFpgaMeters::LogicMeterOf(cFpgaMeters::MapEntry(k)) : -1;
        sums[k] = e >= 0 ? mSums[e] : 0;
        peaks[k] = e >= 0 ? mPeaks[e] : 0;
    }
}

} // namespace cardd
