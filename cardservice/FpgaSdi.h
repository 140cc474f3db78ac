#pragma once
// The card logic's SDI window (0x80000000): the status word and the second
// word of SDI inputs 0 and 1, and the video input select. Whether an input
// may be read at all comes from the main board: bit 3 of its source-status
// word ("GlblSrcStatus").
//
// Results: true on success. Process-wide (cSingleton); reactor thread only.

#include "cardservice/FpgaReg.h"
#include "LogSite.h"

#include <cstdint>

namespace cardd {

class cFpgaSdi : public cFpgaReg, public cLogSite<cFpgaSdi>
{
public:
    static constexpr uint32_t kVideoSelectReg = 0x4;
    static constexpr uint32_t kStatusReg = 0x14; // + 4 x input
    static constexpr uint32_t kWord2Reg = 0x20;  // + 4 x input
    static constexpr uint64_t kSdiLockedBit = 8; // of the main board's source-status word

    static cFpgaSdi* GetInstance();
    static cFpgaSdi* Existing();
    static void DeleteInstance();

    // word = 0, then the input's word (inputs 0 and 1; another input is
    // refused without a read). A failed read logs Critical.
    [[nodiscard]] bool ReadSdiStatus(int input, uint64_t& word);
    [[nodiscard]] bool ReadSdiWord2(int input, uint64_t& word);
    // Bit 3 of the main board's source-status word, for either input.
    bool IsSdiLocked(int input) const;
    // Writes the index (0..2) to the video input select and prints the
    // read-back (when `print`); -1 (no SDI source) and other values write
    // nothing and give false. True when the write succeeded.
    [[nodiscard]] bool SetSDIVidInputSource(int index, bool print = true);

    // The main board's source-status word ("GlblSrcStatus" "Status"), kept
    // in a process-wide object of its own: 0 at start and after
    // SingletonRegistry::ResetAll.
    static void SetSourceStatus(uint64_t word);
    static uint64_t GetSourceStatus();

private:
    friend class cSingleton<cFpgaSdi>;
    cFpgaSdi();
    ~cFpgaSdi() = default;

    bool ReadInputWord(uint32_t firstReg, int input, uint64_t& word);
};

} // namespace cardd
