#pragma once
// The identity EEPROM, an M24512 (64 KiB, 128-byte pages, two-byte addresses
// sent high byte first) with its write-protect line. The line is high (writes
// refused by the chip) except while Write runs. After each page the chip is
// busy with its write cycle and refuses its address; Write polls it for up to
// 20 ms. The polls do not count towards the I2C dead-device rule: a long
// write cycle is not a broken chip.
//
// One instance per process (GetInstance); single-threaded.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "GpioProc.h"
#include "I2cDevice.h"
#include "Prom.h"
#include "Timer.h"

template <class T> class cSingleton;

class cPromM24512xx : public cProm
{
public:
    static constexpr uint32_t kUsableSize = 65280; // the last 256 bytes are not used
    static constexpr uint32_t kPageSize = 128;
    static constexpr uint32_t kReadChunk = 8192;
    static constexpr uint32_t kWriteTimeoutMs = 20;

    // Creates the instance on the first call (later arguments are ignored).
    // Null when the I2C device could not be created; nothing is kept then.
    // The identity uses (0x54, 0, 906, 9).
    static cPromM24512xx* GetInstance(int address, int bus, int wpModule, int wpPin);
    static cPromM24512xx* Existing();
    static void DeleteInstance();

    ~cPromM24512xx() override = default;

    [[nodiscard]] int Erase() override;
    // Page writes: first must be a multiple of 128 and src must hold 128
    // bytes for every page from first/128 to last/128; last < GetSize().
    // 1 when the range is refused, the write-protect line could not be
    // released, a page transfer failed or a page did not complete (the other
    // pages are written anyway).
    [[nodiscard]] int Write(const void* src, uint32_t first, uint32_t last) override;
    // Reads in chunks of at most 8192 bytes; 1 when any chunk failed.
    [[nodiscard]] int Read(void* dst, uint32_t first, uint32_t last) override;
    uint32_t GetSize() override { return kUsableSize; }

    [[nodiscard]] int WriteProtectOn();
    [[nodiscard]] int WriteProtectOff();
    // Acknowledge polling: true when the chip answered, false after the
    // time-out.
    [[nodiscard]] bool WaitWriteComplete();

    cI2cDevice& Device() { return mDevice; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cPromM24512xx>;
    cPromM24512xx(int address, int bus, int wpModule, int wpPin);

    cI2cDevice mDevice;
    cTimer mWriteTimer;
    cGpioProc mWriteProtect;
};
