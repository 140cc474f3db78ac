#include "boardservice/SdiStatus.h"

#include "FpgaSdi.h"

namespace rackd {

Logger* cSdiStatus::mpLogger = nullptr;
LogLevel_e cSdiStatus::mLogLevel = MsgLevel_Warn;

cSdiStatus::cSdiStatus(int input, int slot, int cage, int connector)
    : miInput(input), miKeySlot(slot), miKeyCage(cage), miKeyConnector(connector)
{
    mpLogger = Logger::GetInstance();
}

bool cSdiStatus::IsLocked() const
{
    cFpgaSdi* sdi = cFpgaSdi::Existing();
    return sdi != nullptr && sdi->IsSdiLocked(uint32_t(miInput)) != 0;
}

uint32_t cSdiStatus::ReadWord() const
{
    if (mbUseOptStatus)
        return mbHasOptStatus ? muOptStatusWord : 0u;
    cFpgaSdi* sdi = cFpgaSdi::Existing();
    if (sdi == nullptr || sdi->IsSdiLocked(uint32_t(miInput)) == 0)
        return 0;
    int word = 0;
    if (sdi->ReadSdiStatus(uint32_t(miInput), &word) != FpgaSuccess_Ok)
        return 0;
    return uint32_t(word);
}

// The payload of a 12G signal sits in the input word of the group that the
// lowest set bit of the input's 4-bit field of the SDI format names.
uint32_t cSdiStatus::ReadPayload() const
{
    cFpgaSdi* sdi = cFpgaSdi::Existing();
    if (sdi == nullptr || miLockState != 1 ||
        (mRxMode != mainboard::SDI_RX_MODE_12G && mRxMode != mainboard::SDI_RX_MODE_12G_ALT))
        return 0;
    uint32_t format = 0;
    (void)sdi->GetSdiFormat(&format); // always 0; a logic without the register gives all groups
    const uint32_t groups = (format >> (4 * miInput)) & 0xFu;
    for (int group = 0; group < 4; ++group) {
        if ((groups & (1u << group)) != 0) {
            uint32_t word = 0;
            return sdi->ReadSdiInputWord(group, uint32_t(miInput), &word) == FpgaSuccess_Ok ? word : 0;
        }
    }
    return 0;
}

int cSdiStatus::Update()
{
    // Compared with the last word read, not with the decoded one: a 12G
    // payload's rate code refines the decoded word, which the logic's word
    // then never equals again.
    const uint32_t word = ReadWord();
    const bool wordChanged = word != muRawWord;
    // The decode depends on the word and the payload alone, and the input is
    // polled every 10 ms: an unchanged pair keeps the last decode.
    const bool decodeWord = wordChanged || !mbDecoded;
    muRawWord = word;
    if (decodeWord) {
        muStatusWord = word;
        DecodeStatus();
    }
    const uint32_t payload = ReadPayload(); // after the word's decode: it reads its mode
    const bool payloadChanged = payload != muPayloadWord;
    if (payloadChanged && !decodeWord) {
        // The new payload refines the logic's word, not the last refinement.
        muStatusWord = word;
        DecodeStatus();
    }
    if (decodeWord || payloadChanged) {
        muSmpte352Payload = payload;
        DecodeSmpte352Status();
    }
    mbDecoded = true;
    muPayloadWord = payload;
    if (!wordChanged && !payloadChanged)
        return 0;
    Print(true);
    return 1;
}

} // namespace rackd
