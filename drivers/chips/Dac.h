#pragma once
// A digital-to-analogue converter of the unit's analogue outputs. The chip
// drivers (cDacPcm1690, cDacAk4454) keep caches of what they wrote so that
// unchanged requests send nothing; a cache entry is trusted only after a
// write the chip took, so a failed write is sent again on the next request.
//
// Single-threaded: the hardware manager's reactor thread.

#include "I2cRegEntry.h"

class cDac
{
public:
    virtual ~cDac() = default;

    // Verified writes of count table entries; 0 when all succeeded.
    [[nodiscard]] virtual int Init(const I2cRegEntry* table, int count) = 0;
    // 0 when the chip finished its reset, 1 on time-out.
    [[nodiscard]] virtual int WaitForReset() = 0;
    virtual void MuteAll(int mask) { Mute(mask); }
    // mask: bit n = channel n muted.
    virtual void Mute(int mask) = 0;
    // mask: the new content of the mute register.
    virtual void Unmute(int mask) = 0;
    virtual void Resync() = 0;
    virtual void Reserved(int) {}
    // level in whole dB (0 or negative), channel index, step mode. Result of
    // the register write; a request that writes nothing returns 0.
    [[nodiscard]] virtual int SetAttenuation(int level, int channel, int mode) = 0;
};
