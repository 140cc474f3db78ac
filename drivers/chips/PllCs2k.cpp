/*
 * Programs a clock multiplier over I2C so that its output is a chosen multiple of an input clock,
 * and watches its lock bit. Init is the whole bring-up in order: set-up table and fixed ratio,
 * identity read, 48 kHz run-time ratio, then a blocking lock wait. Later input changes come
 * through SetSampleRate or SetLinesPerSecond; both end in SetRatio, which checks limits, drops
 * repeats and passes a fixed-point value to WriteRatio. Ratio writes and the enable and disable
 * entries are sent between Freeze and Unfreeze.
 */
#include "PllCs2k.h"

#include "Plat.h"
#include "Timer.h"

#include <cmath>

Logger* cPllCs2k::mpLogger = nullptr;
LogLevel_e cPllCs2k::mLogLevel = MsgLevel_Warn;

namespace {

constexpr const char* kCs2kErr = "CS2K Error : ";
constexpr const char* kCs2kInfo = "CS2K      : ";

constexpr I2cRegEntry kDeviceId{0x01, 0, 0xFF};
constexpr I2cRegEntry kLock{0x02, 0, 0x80};
// Freezing and unfreezing write register 0x05 as a whole. The unfreeze value 0x01 is also what the
// set-up table in SysAudioClock.cpp gives that register.
constexpr I2cRegEntry kFreeze{0x05, 0x08, 0xFF};
constexpr I2cRegEntry kUnfreeze{0x05, 0x01, 0xFF};
constexpr I2cRegEntry kDisable[2] = {{0x03, 0x00, 0x01}, {0x05, 0x00, 0x01}};
constexpr I2cRegEntry kEnable[2] = {{0x03, 0x01, 0x01}, {0x05, 0x01, 0x01}};

} // namespace

#define CS2K_ERR(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, kCs2kErr, format, ##__VA_ARGS__)
#define CS2K_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, kCs2kInfo, format, ##__VA_ARGS__)

cPllCs2k::cPllCs2k(int address, int bus, const char* name, double refOutHz, const I2cRegEntry* table, int count,
                   uint64_t refDivisor)
    : cI2cDevice(address, bus, name), mpTable(table), miCount(count), muRefDivisor(refDivisor),
      mdRefOutHz(refOutHz)
{
    mpLogger = Logger::GetInstance();
}

uint32_t cPllCs2k::FixedRatio(double refOutHz, uint64_t divisor)
{
    if (divisor == 0)
        return 0;
    // Scaling comes before the division so that the quotient keeps its fraction bits: 24576000 x
    // 1048576 = 25769803776000, divided by 27000000 gives 954437, about 0.9102 in 12.20 form. The
    // product takes 45 bits, hence the 64-bit type.
    const uint64_t scaled = uint64_t(std::floor(refOutHz * 1048576.0));
    return uint32_t(scaled / divisor);
}

uint32_t cPllCs2k::RatioValue(double ratio)
{
    const double v = ratio * 1048576.0;
    // The negated comparison also sends NaN to 0; converting NaN to an integer would be undefined.
    if (!(v > 0.0))
        return 0;
    // 24.576 MHz over 48 kHz is 512, which becomes 0x20000000. A ratio of exactly 4096 would scale
    // to 2^32, one more than 32 bits hold, so it is clamped.
    return v >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(v);
}

int cPllCs2k::Init()
{
    CS2K_INFO("Initializing CS2000 PLL");
    // A chip that does not answer ends the set-up here, before the long lock wait can block the
    // caller.
    if (WriteRegisters() != 0 || GetDeviceId() != 0)
        return 1;
    int rc = SetSampleRate(48000, mdRefOutHz);
    rc |= WaitForLock();
    CS2K_INFO(" - Init complete.");
    return rc;
}

int cPllCs2k::WriteRegisters()
{
    static const uint32_t fixedRatio = FixedRatio(mdRefOutHz, muRefDivisor);
    int rc = 0;
    // The table stops at its first failed entry, but the fixed ratio is sent regardless; the OR
    // below keeps the earlier failure in the result.
    for (int i = 0; i < miCount && rc == 0; ++i)
        rc = WriteReadCompare(&mpTable[i], true);
    rc |= WriteRatio(kFixedRatioPointer, fixedRatio);
    if (rc != 0)
        CS2K_ERR("Unable to write %s Regs.", GetName());
    return rc != 0 ? 1 : 0;
}

int cPllCs2k::GetDeviceId()
{
    I2cRegEntry id = kDeviceId;
    if (ReadReg(&id) != 0) {
        CS2K_ERR("Could not get %s device ID.", GetName());
        return 1;
    }
    CS2K_INFO("%s device id is %d, revision %d.", GetName(), id.value >> 3, id.value & 3);
    return 0;
}

bool cPllCs2k::IsLocked()
{
    I2cRegEntry lock = kLock;
    // A failed read counts as unlocked, so WaitForLock goes on polling through a passing bus
    // error.
    if (ReadReg(&lock) != 0) {
        CS2K_ERR("reading lock register of %s.", GetName());
        return false;
    }
    return lock.value == 0;
}

int cPllCs2k::WaitForLock()
{
    // Only measures the time for the log line at the end; the timeout itself is kept by
    // WaitUnlessStopped.
    const cTimer timer(kLockTimeoutMs);
    CS2K_INFO(" - Waiting for Lock");
    switch (plat::WaitUnlessStopped(kLockTimeoutMs, kLockPollMs, [this] { return IsLocked(); })) {
    case plat::WaitEnd::Ready:
        break;
    case plat::WaitEnd::Stopped:
        // The program is leaving: not a fault of the chip.
        CS2K_INFO(" - Lock wait ended by the stop.");
        return 1;
    case plat::WaitEnd::TimedOut:
        CS2K_ERR("%s failed to lock.", GetName());
        return 1;
    }
    CS2K_INFO(" - Lock achieved.");
    CS2K_INFO(" - Locked in %d ms.", int(timer.GetElapsedMs()));
    return 0;
}

int cPllCs2k::Freeze()
{
    if (WriteReadCompare(&kFreeze, true) != 0) {
        CS2K_ERR("WriteReadCompare error of %s.", GetName());
        return 1;
    }
    return 0;
}

int cPllCs2k::Unfreeze()
{
    if (WriteReadCompare(&kUnfreeze, true) != 0) {
        CS2K_ERR("WriteReadCompare error of %s.", GetName());
        return 1;
    }
    return 0;
}

int cPllCs2k::WriteRatio(uint8_t pointer, uint32_t ratio)
{
    const uint8_t frame[5] = {pointer, uint8_t(ratio >> 24), uint8_t(ratio >> 16), uint8_t(ratio >> 8),
                              uint8_t(ratio)};
    int rc = Freeze();
    // Results are ORed rather than returned early, so Unfreeze is attempted even after a failed
    // write and the chip is not left frozen. Ratio 0x20000000 for pointer 0x8A goes out as 8A 20
    // 00 00 00.
    rc |= Write(frame, sizeof frame);
    rc |= Unfreeze();
    if (rc != 0)
        CS2K_ERR("Writing to ratio to %s.", GetName());
    return rc;
}

int cPllCs2k::SetRatio(double outHz, double inHz)
{
    if (outHz < kMinOutHz || outHz > kMaxOutHz || inHz < kMinInHz || inHz > kMaxInHz) {
        CS2K_ERR("CS2K Boundary Condition Failure:");
        CS2K_ERR("Min In: %f.  Max In: %f. Set In: %f", kMinInHz, kMaxInHz, inHz);
        CS2K_ERR("Min Out: %f.  Max Out: %f. Set Out: %f", kMinOutHz, kMaxOutHz, outHz);
        return 1;
    }
    if (outHz == mdLastOutHz && inHz == mdLastInHz)
        return 0;
    mdLastOutHz = outHz;
    mdLastInHz = inHz;
    const double ratio = outHz / inHz;
    // This limit bites well above kMinInHz: with 24.576 MHz out, 6000 Hz in gives exactly 4096 and
    // passes, while any slower input is refused.
    if (ratio > kMaxRatio) {
        CS2K_ERR("CS2K Ratio Overflow: Max: %f,  Calculated: %f", kMaxRatio, ratio);
        return 1;
    }
    const uint32_t value = RatioValue(ratio);
    CS2K_INFO("%s Settings: ", GetName());
    CS2K_INFO(" - In Frequency:  %f Hz", inHz);
    CS2K_INFO(" - Out Frequency: %f Hz", outHz);
    CS2K_INFO(" - Ratio:         %f", ratio);
    CS2K_INFO(" - double:        %f ", ratio * 1048576.0);
    CS2K_INFO(" - uint32:        0x%08x (%d)", value, int(value));
    if (WriteRatio(kRunTimeRatioPointer, value) != 0) {
        // Not taken: the same request must be written again next time.
        mdLastOutHz = 0.0;
        // Zero lies below both minimum frequencies, so no accepted request can equal it and be
        // dropped as a repeat.
        mdLastInHz = 0.0;
        return 1;
    }
    return 0;
}

int cPllCs2k::SetSampleRate(int rate, double outHz)
{
    if (rate != 44100 && rate != 48000 && rate != 192000)
        return 0;
    return SetRatio(outHz, double(rate));
}

int cPllCs2k::SetLinesPerSecond(double rate, double outHz)
{
    // Separates line rates from frame rates: 1125 lines at 30 frames per second is 33750 Hz and
    // passes, a frame rate of 60 does not. NaN is refused too.
    if (!(rate > 100.0))
        return 1;
    CS2K_INFO("Cs2k Lines per second set to: %f", rate);
    // SetRatio logs a refused or failed ratio itself; callers take any line
    // rate above 100 Hz as set.
    (void)SetRatio(outHz, rate);
    return 0;
}

int cPllCs2k::WriteEntries(const I2cRegEntry* entries, int count)
{
    // As in WriteRatio, a failed entry stops neither the remaining ones nor the final Unfreeze;
    // the result only collects the failure.
    int rc = Freeze();
    for (int i = 0; i < count; ++i)
        rc |= WriteReadCompare(&entries[i], true);
    rc |= Unfreeze();
    return rc;
}

int cPllCs2k::Disable()
{
    const int rc = WriteEntries(kDisable, 2);
    if (rc != 0)
        CS2K_ERR("Disable PLL failed.");
    return rc;
}

int cPllCs2k::Enable()
{
    const int rc = WriteEntries(kEnable, 2);
    if (rc != 0)
        CS2K_ERR("Enable PLL failed.");
    else
        CS2K_INFO("Enable PLL succeeded.");
    return rc;
}

// This file's shorthands end here: sources are compiled in batches.
#undef CS2K_ERR
#undef CS2K_INFO
