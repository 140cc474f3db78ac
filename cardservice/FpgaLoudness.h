#pragma once
// The card logic's loudness blocks: per block and logic channel a peak word
// and a 64-bit power sum, in a ring of 8 pages of the measurement memory
// (sums at 256 p + 2c (high) and + 2c + 1 (low), peaks at 0x800 + 256 p + c),
// the newest page designated by the loudness write pointer. ReadBlock reads
// the page when the pointer moved; GetData picks the 16 channels the
// display-to-logic meter map selects.
//
// Process-wide (cSingleton); reactor thread only.

#include "cardservice/FpgaReg.h"
#include "LogSite.h"

#include <cstdint>

namespace cardd {

class cFpgaLoudness : public cFpgaReg, public cLogSite<cFpgaLoudness>
{
public:
    static constexpr int kChannels = 80;
    static constexpr int kDisplayChannels = 16;
    static constexpr uint32_t kPeakEntries = 0x800;
    static constexpr uint32_t kPageEntries = 256;

    static cFpgaLoudness* GetInstance();
    static cFpgaLoudness* Existing();
    static void DeleteInstance();

    // The page a write pointer designates: 0..79 -> 0, then 128 pointer
    // values per page up to 975 (page 7), 976 and above -> 0.
    static uint32_t PageOf(uint32_t writePointer);

    // Reads a new block; a channel whose accesses fail keeps its values.
    // TRUE ON FAILURE (pointer unreadable or a channel failed; each counts
    // one error).
    [[nodiscard]] bool ReadBlock();
    // The 16 display channels (index 0 only; another index gives zeros):
    // zeros while the signal is not valid and for unmapped channels.
    void GetData(int index, uint64_t (&sums)[kDisplayChannels], uint32_t (&peaks)[kDisplayChannels]) const;

    uint64_t PowerSum(int channel) const { return mSums[channel]; }
    uint32_t PeakWord(int channel) const { return mPeaks[channel]; }
    uint64_t GetErrorCount() const { return mErrors; }

    // Whether the main board sees a valid signal (kept in a process-wide
    // object of its own: false at start and after SingletonRegistry::ResetAll).
    static void SetSignalValid(bool valid);
    static bool IsSignalValid();

private:
    friend class cSingleton<cFpgaLoudness>;
    cFpgaLoudness();
    ~cFpgaLoudness() = default;

    bool ReadChannel(uint32_t page, uint32_t channel);

    uint32_t mlLastWp = 0;
    uint64_t mSums[kChannels] = {};
    uint32_t mPeaks[kChannels] = {};
    uint64_t mErrors = 0;
};

} // namespace cardd
