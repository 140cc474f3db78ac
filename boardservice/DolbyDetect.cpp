/*
 * Tracks the Dolby detection words of both sets and writes the related auto-mute registers. Update
 * reads each set's word, notes a change and then brings that set's no-audio mutes in line through
 * KeepNaMutes. ClearAutoMutes and WriteAutoMutes act on the Dolby mutes, which Update mirrors
 * while mbMuteNA is on.
 */
#include "boardservice/DolbyDetect.h"

#include "FpgaDolbyDetect.h"
#include "Singleton.h"

namespace rackd {

cDolbyDetect* cDolbyDetect::GetInstance() { return cSingleton<cDolbyDetect>::Get(); }
cDolbyDetect* cDolbyDetect::Existing() { return cSingleton<cDolbyDetect>::Existing(); }
void cDolbyDetect::DeleteInstance() { cSingleton<cDolbyDetect>::Delete(); }

// A failed read counts as 0 (the register layer logs it).
void cDolbyDetect::KeepNaMutes(bool set1, uint32_t allOnes)
{
    // The pointer is used unchecked here; Update has already returned if there is no register
    // object.
    cFpgaDolbyDetect* fpga = cFpgaDolbyDetect::GetInstance();
    int dolby = 0;
    if (mbMuteNA)
        (void)fpga->ReadDlbAutoMutes(&dolby, set1);
    const uint32_t target = mbMuteNA ? uint32_t(dolby) : allOnes;
    int na = 0;
    (void)fpga->ReadNaAutoMutes(&na, set1);
    // Writing only on a difference spares the register a write on every evaluation.
    if (uint32_t(na) != target)
        (void)fpga->WriteNaAutoMutes(target, set1); // logged by the register layer
}

bool cDolbyDetect::Update()
{
    cFpgaDolbyDetect* fpga = cFpgaDolbyDetect::GetInstance();
    if (fpga == nullptr)
        return false;
    bool changed = false;
    int word = 0;
    (void)fpga->ReadDetectStatus(&word, false);
    // Masking before the comparison keeps unused bits from counting as a change: 0x00200001 is
    // treated as 1.
    if ((uint32_t(word) & kSet0Bits) != muDetect0) {
        muDetect0 = uint32_t(word) & kSet0Bits;
        changed = true;
    }
    KeepNaMutes(false, kSet0Bits);
    // Cleared so that a failed read does not leave the first set's word to be taken for the
    // second's.
    word = 0;
    (void)fpga->ReadDetectStatus(&word, true);
    if (int32_t(uint32_t(word) & kSet1Bits) != miDetect1) {
        miDetect1 = int32_t(uint32_t(word) & kSet1Bits);
        changed = true;
    }
    KeepNaMutes(true, kSet1Bits);
    return changed;
}

int cDolbyDetect::ClearAutoMutes()
{
    cFpgaDolbyDetect* fpga = cFpgaDolbyDetect::GetInstance();
    if (fpga == nullptr)
        return 1;
    (void)fpga->WriteDlbAutoMutes(0, false); // logged by the register layer; the second write's result counts
    const int rc = fpga->WriteDlbAutoMutes(0, true);
    mbAutoMutesCleared = true;
    return rc;
}

// Bits set in a mask are written as 0 and the rest as 1, so a first mask of 0x5 gives 0xFFFFFFFA.
int cDolbyDetect::WriteAutoMutes(bool all)
{
    cFpgaDolbyDetect* fpga = cFpgaDolbyDetect::GetInstance();
    if (fpga == nullptr)
        return 1;
    (void)fpga->WriteDlbAutoMutes(all ? 0xFFFFFFFFu : ~muAutoMuteMask0, false); // logged there
    const int rc = fpga->WriteDlbAutoMutes(all ? 255u : ~muAutoMuteMask1, true);
    mbAutoMutesCleared = false;
    return rc;
}

} // namespace rackd
