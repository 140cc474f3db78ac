/*
 * Reads and writes the memory through an I2C device and keeps the write-protect line high outside
 * Write. Write lowers the line, sends one frame per page, polls after each until the chip answers,
 * then raises the line again. Reads go in chunks and need neither the line nor the timer.
 */
#include "PromM24512xx.h"

#include "Plat.h"
#include "Singleton.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#define PROM_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "EEPROM ERR: ", format, ##__VA_ARGS__)

Logger* cPromM24512xx::mpLogger = nullptr;
LogLevel_e cPromM24512xx::mLogLevel = MsgLevel_Warn;

cPromM24512xx* cPromM24512xx::GetInstance(int address, int bus, int wpModule, int wpPin)
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    return cSingleton<cPromM24512xx>::GetOrCreate(
        [&]() -> cPromM24512xx* {
            // Held by the unique_ptr until the device proves alive; otherwise it is destroyed and
            // null is returned.
            std::unique_ptr<cPromM24512xx> prom(new cPromM24512xx(address, bus, wpModule, wpPin));
            if (prom->mDevice.IsAlive())
                return prom.release();
            PROM_CRITICAL("Error while creating Prom Instance.");
            return nullptr;
        },
        [](const char* what) { PROM_CRITICAL("Exception in cPromM24512xx::GetInstance%s.", what); });
}

cPromM24512xx* cPromM24512xx::Existing() { return cSingleton<cPromM24512xx>::Existing(); }

void cPromM24512xx::DeleteInstance() { cSingleton<cPromM24512xx>::Delete(); }

cPromM24512xx::cPromM24512xx(int address, int bus, int wpModule, int wpPin)
    : mDevice(address, bus, "EEPROM"), mWriteTimer(kWriteTimeoutMs),
      mWriteProtect(eGpioProcModule(wpModule), eGpioProcPinNum(wpPin), "PromWp", GPIO_TYPE_OUTPUT)
{
    mWriteTimer.Stop();
    // A failure here is only logged; the instance is still created.
    if (WriteProtectOn() != 0)
        PROM_CRITICAL("Unable to set the write protect line.");
}

int cPromM24512xx::WriteProtectOn() { return mWriteProtect.SetPin(GPIO_STATE_HIGH); }
int cPromM24512xx::WriteProtectOff() { return mWriteProtect.SetPin(GPIO_STATE_LOW); }

int cPromM24512xx::Read(void* dst, uint32_t first, uint32_t last)
{
    if (dst == nullptr || last < first || last >= kUsableSize)
        return 1;
    uint8_t* out = static_cast<uint8_t*>(dst);
    int rc = 0;
    // Bytes 8192..65279 are 57088 bytes: six chunks of 8192 and one of 7936.
    for (uint32_t a = first; a <= last;) {
        const uint32_t n = std::min(kReadChunk, last - a + 1);
        // ReadRegs16 sends its address low byte first; the chip wants the
        // high byte first.
        const uint16_t swapped = uint16_t((a & 0xFF) << 8 | a >> 8);
        // A failed chunk does not stop the loop, so on a result of 1 dst may be partly filled.
        rc |= mDevice.ReadRegs16(swapped, out + (a - first), int(n), true);
        a += n;
    }
    return rc != 0 ? 1 : 0;
}

bool cPromM24512xx::WaitWriteComplete()
{
    static const uint8_t kPoll[2] = {0xFE, 0xFE};
    mWriteTimer.StartWithTimeout(kWriteTimeoutMs);
    // The time-out is taken before each poll, so the chip is always asked
    // once after the deadline: a descheduled program must not report a page
    // the chip has long finished as timed out.
    for (;;) {
        const bool expired = mWriteTimer.IsExpired();
        if (mDevice.WritePoll(kPoll, sizeof kPoll) == 0)
            return true;
        if (expired)
            return false;
        plat::SleepMs(1);
    }
}

int cPromM24512xx::Write(const void* src, uint32_t first, uint32_t last)
{
    // Only first has to be aligned. The page holding last is written whole, so src must reach to
    // the end of that page.
    if (src == nullptr || first % kPageSize != 0 || last < first || last >= kUsableSize) {
        PROM_CRITICAL("Refused write of %u..%u.", first, last);
        return 1;
    }
    if (WriteProtectOff() != 0) {
        PROM_CRITICAL("Write protect could not be released; nothing written.");
        return 1;
    }
    const uint8_t* in = static_cast<const uint8_t*>(src);
    int rc = 0;
    // For 65152..65279 both bounds give page 509, so one frame is sent.
    for (uint32_t p = first / kPageSize; p <= last / kPageSize; ++p) {
        const uint32_t index = p - first / kPageSize;
        const uint32_t a = first + kPageSize * index;
        uint8_t frame[2 + kPageSize];
        frame[0] = uint8_t(a >> 8);
        frame[1] = uint8_t(a & 0xFF);
        std::memcpy(frame + 2, in + kPageSize * index, kPageSize);
        // A failed transfer skips the wait and goes on with the next page; rc keeps the failure.
        if (mDevice.Write(frame, int(sizeof frame), true) != 0) {
            rc = 1;
            continue;
        }
        if (!WaitWriteComplete()) {
            PROM_CRITICAL("Timed out while writing page %d.", int(p));
            rc = 1;
        }
    }
    // Reached after page failures too. A line that cannot be raised makes the result 1 even when
    // the data was written.
    if (WriteProtectOn() != 0)
        rc = 1;
    return rc;
}

int cPromM24512xx::Erase()
{
    // 0xFF is the erased state. The 65280 bytes make 510 page writes, each with its own wait.
    const std::vector<uint8_t> blank(kUsableSize, 0xFF);
    return Write(blank.data(), 0, kUsableSize - 1);
}

// This file's shorthands end here: sources are compiled in batches.
#undef PROM_CRITICAL
