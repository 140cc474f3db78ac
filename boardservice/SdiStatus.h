#pragma once
// The status of one SDI input: the raw status word from the logic (or, for
// an input the analysis option card receives, from its "MXOptSDIStatus"
// messages), decoded by the shared SDI decoder. Update refreshes it; every
// reader goes through cSdiSetStatus::GetStatus, so each access is fresh.

#include "LogSite.h"
#include "SdiStatusParser.h"

#include <cstdint>

namespace rackd {

class cSdiStatus : public mainboard::cSdiStatusParser
{
public:
    cSdiStatus(int input, int slot, int cage, int connector);

    uint32_t Encode() override { return GetStatusWord(); }
    uint32_t GetStatusWord() const { return muStatusWord; }

    // Reads the word (and for 12G signals the ST 352 payload) and decodes
    // them when either changed since the last Update (the first decodes
    // whatever it reads); 1 when either changed (the status is then
    // printed), else 0.
    int Update();
    // The logic's lock bit of the input.
    bool IsLocked() const;
    // The decoder's view after the last Update.
    bool IsDecodedLocked() const { return miLockState == 1; }

    int32_t miInput;
    int32_t miKeySlot;
    int32_t miKeyCage;
    int32_t miKeyConnector;
    uint32_t muPayloadWord = 0;
    uint32_t muRawWord = 0; // the logic's word as last read
    // The option card's word; every 32-bit value is a word (0xFFFFFFFF
    // included), so whether one arrived is a flag of its own.
    uint32_t muOptStatusWord = 0;
    bool mbHasOptStatus = false;
    bool mbUseOptStatus = false;

    SITE_LOG_MEMBERS

private:
    uint32_t ReadWord() const;
    bool mbDecoded = false; // the decoded members follow muRawWord and muPayloadWord
    uint32_t ReadPayload() const;
};

} // namespace rackd
