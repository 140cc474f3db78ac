#pragma once
// Cirrus Logic CS2000 clock multiplier making the 24.576 MHz audio master
// clock (bus 1, 0x4F, "CS2KOvrel"). Ratios are 12.20 fixed point (ratio x
// 2^20); the fixed ratio (pointer 0x86) relates the output to the 27 MHz
// reference, the run-time ratio (pointer 0x8A) to the input clock: a 48 kHz
// word clock or an SDI input's line rate.
//
// Results: 0 on success, non-zero on failure. Reactor thread only; the lock
// wait of Init blocks it for up to 30 s, less once the program's stop was
// requested (plat::WaitUnlessStopped).

#include "LogSite.h"
#include "I2cDevice.h"

#include <cstdint>

class cPllCs2k : public cI2cDevice
{
public:
    static constexpr uint8_t kFixedRatioPointer = 0x86;
    static constexpr uint8_t kRunTimeRatioPointer = 0x8A;
    static constexpr uint32_t kLockTimeoutMs = 30000;
    static constexpr uint32_t kLockPollMs = 1;
    static constexpr double kMinOutHz = 6000000.0;
    static constexpr double kMaxOutHz = 75000000.0;
    static constexpr double kMinInHz = 50.0;
    static constexpr double kMaxInHz = 30000000.0;
    static constexpr double kMaxRatio = 4096.0;

    cPllCs2k(int address, int bus, const char* name, double refOutHz, const I2cRegEntry* table, int count,
             uint64_t refDivisor);

    // Set-up table, fixed ratio, device id, 48 kHz ratio, lock wait.
    [[nodiscard]] int Init();
    [[nodiscard]] int WriteRegisters();
    int GetDeviceId();
    bool IsLocked();
    // 0 once locked, 1 after 30 s (plat clock) or once a stop was requested.
    [[nodiscard]] int WaitForLock();
    [[nodiscard]] int Freeze();
    [[nodiscard]] int Unfreeze();
    // Freeze, 5-byte ratio write (pointer, ratio MSB first), unfreeze.
    [[nodiscard]] int WriteRatio(uint8_t pointer, uint32_t ratio);
    // Writes output/input as the run-time ratio unless both equal the last
    // request taken. Values outside the limits are logged and not written
    // (nor remembered); a ratio above 4096 is logged and remembered, not
    // written; a failed write is forgotten, so the same request is written
    // again. 0 when written or unchanged, 1 when refused or the write failed.
    [[nodiscard]] int SetRatio(double outHz, double inHz);
    // 44100, 48000 or 192000 Hz only: SetRatio(out, rate); 0 (nothing
    // written) for another rate.
    [[nodiscard]] int SetSampleRate(int rate, double outHz);
    // Input rates above 100 Hz only (1 otherwise): SetRatio(out, rate), then
    // 0 whatever SetRatio returned.
    [[nodiscard]] int SetLinesPerSecond(double rate, double outHz);
    [[nodiscard]] int Disable();
    [[nodiscard]] int Enable();

    // Fixed-point value of a ratio: floor(ratio x 2^20), saturating.
    static uint32_t RatioValue(double ratio);
    // The fixed ratio: floor(refOut x 2^20) / divisor in 64-bit integers.
    static uint32_t FixedRatio(double refOutHz, uint64_t divisor);

    double GetLastOutHz() const { return mdLastOutHz; }
    double GetLastInHz() const { return mdLastInHz; }

    SITE_LOG_MEMBERS

private:
    [[nodiscard]] int WriteEntries(const I2cRegEntry* entries, int count);

    const I2cRegEntry* mpTable;
    int miCount;
    double mdLastOutHz = 0.0;
    double mdLastInHz = 0.0;
    uint64_t muRefDivisor;
    double mdRefOutHz;
};
