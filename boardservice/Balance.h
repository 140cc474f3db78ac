#pragma once
// The left/right balance of the monitoring outputs, held in the logic's
// balance register (laid out as the volume register: current balance in
// bits 0-9, requested balance in bits 16-25 with a strobe on bit 31; 511 is
// the centre). The balance knob (Right-Top encoder) moves the register inside
// the logic; Process, the 100 ms step run right after the volume's, reads it
// back, applies the latest balance request and publishes "HwmBalance" to the
// state sink.
//
// Process-wide singleton (cSingleton); reactor thread only, no locking.

#include "LogSite.h"

#include <cstdint>

class cFpgaBalance;
template <class T> class cSingleton;

namespace rackd {

class cBalance
{
public:
    static constexpr uint32_t kCentre = 511;
    static constexpr uint32_t kMaxLevel = 1023;

    // Created on first use with every field 0, then Init.
    static cBalance* GetInstance();
    static cBalance* Existing();
    static void DeleteInstance();
    cBalance(const cBalance&) = delete;
    cBalance& operator=(const cBalance&) = delete;

    // With a balance register: writes the centre.
    void Init();
    // "AppBalance" Value, or the centre when the Right-Top switch is
    // released. True when taken; a level above 1023 is refused (logged).
    bool RequestBalance(uint32_t value);
    // The Right-Top count changed.
    void OnKnobTurned();
    // The 100 ms step.
    void Process();
    // Sends "HwmBalance" {Value, ValueInPrcntForLeft}.
    void PublishState();

    uint32_t GetCurBalance() const { return muCurBalance; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cBalance>;
    cBalance();

    cFpgaBalance* mpFpgaBalance = nullptr;
    uint32_t muCurBalance = 0;
    uint32_t muReqBalance = 0;
    bool mbBalanceReq = false;
    bool mbKnobTurned = false;
};

} // namespace rackd
