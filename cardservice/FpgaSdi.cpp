/*
 * Reads the SDI input registers, writes the video input select and holds the main board's
 * source-status word. Register access goes through the base class, on the window at kSdiBase. The
 * source-status word lives in static state outside the instance, so cJsonParser stores it and
 * IsSdiLocked tests it without a register read.
 */
#include "cardservice/FpgaSdi.h"

#include "cardservice/CreationError.h"

#include <cstdio>

namespace cardd {

namespace {

// The main board's source-status word as the program starts (nothing locked).
struct SdiShared_t {
    uint64_t sourceStatus = 0;
};

SdiShared_t& SdiShared() { return *cStaticState<SdiShared_t>::Get(); }

} // namespace

void cFpgaSdi::SetSourceStatus(uint64_t word) { SdiShared().sourceStatus = word; }
uint64_t cFpgaSdi::GetSourceStatus() { return SdiShared().sourceStatus; }

cFpgaSdi* cFpgaSdi::GetInstance()
{
    return cSingleton<cFpgaSdi>::GetOrCreate([] { return new cFpgaSdi(); }, PrintCreationException);
}

cFpgaSdi* cFpgaSdi::Existing() { return cSingleton<cFpgaSdi>::Existing(); }
void cFpgaSdi::DeleteInstance() { cSingleton<cFpgaSdi>::Delete(); }

cFpgaSdi::cFpgaSdi() : cFpgaReg(cFpgaCore::kSdiBase)
{
    mpLogger = Logger::GetInstance();
}

bool cFpgaSdi::ReadInputWord(uint32_t firstReg, int input, uint64_t& word)
{
    // Cleared before the checks, so a refused input or a failed read leaves 0, not an old value.
    word = 0;
    if (input != 0 && input != 1)
        return false;
    uint32_t value = 0;
    // The inputs' registers are 4 bytes apart: status for input 1 is at 0x14 + 4 = 0x18.
    if (!ReadWord(firstReg + 4u * static_cast<uint32_t>(input), value)) {
        SITE_CRITICAL("Failed to read sdi status ");
        return false;
    }
    word = value;
    return true;
}

bool cFpgaSdi::ReadSdiStatus(int input, uint64_t& word)
{
    return ReadInputWord(kStatusReg, input, word);
}

bool cFpgaSdi::ReadSdiWord2(int input, uint64_t& word)
{
    return ReadInputWord(kWord2Reg, input, word);
}

bool cFpgaSdi::IsSdiLocked(int) const
{
    return (GetSourceStatus() & kSdiLockedBit) != 0;
}

bool cFpgaSdi::SetSDIVidInputSource(int index, bool print)
{
    if (index < 0 || index > 2)
        return false;
    const bool written = WriteWord(kVideoSelectReg, static_cast<uint32_t>(index));
    if (!written)
        SITE_CRITICAL("Failed to write the video input select (%d)", index);
    // The read-back serves the trace only; the return value reports the write alone.
    uint32_t back = 0;
    (void)ReadWord(kVideoSelectReg, back);
    if (print) {
        std::printf("SetSDIVidInputSource::ReadReg sdi ctrl 0x%x, 0x%x\n", kVideoSelectReg, back);
        std::fflush(stdout);
    }
    return written;
}

} // namespace cardd
