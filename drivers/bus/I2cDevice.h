#pragma once
// One chip on one of the main board's I2C buses (/dev/i2c-<bus>). The process
// keeps one descriptor per bus, opened once by InitDeviceManager, which must
// run before any device is created; every transfer is one I2C_RDWR request
// naming the chip's address, so devices on one bus share the descriptor.
//
// Results: 0 on success, 1 on failure, unless a member says otherwise.
// Callers OR several results and test the outcome.
//
// Dead-device rule: 15 consecutive counted failures declare the chip dead;
// strict operations on a dead chip then fail at once without touching the
// bus until Probe finds the chip again. A quiet read (Read with strict
// false) and WritePoll still reach the bus.
//
// Single-threaded (the program's reactor or main thread); no locking.

#include "LogSite.h"
#include "I2cRegEntry.h"

#include <cstdint>
#include <vector>

class cI2cDevice
{
public:
    static constexpr int kBusCount = 6;          // buses 0-5 of the main board
    static constexpr uint8_t kDeadAfter = 15;    // consecutive counted failures
    static constexpr int kRetryAttempts = 5;
    static constexpr int kMaxMessage = 8192;     // bytes in one message (i2c-dev)
    // InitDeviceManager results besides 0.
    static constexpr int kInitAlreadyDone = -1;
    static constexpr int kInitException = 1;
    static constexpr int kInitBusMissing = 2;

    // Opens buses 0 .. busCount-1 in order; a bus that cannot be opened gets
    // -1 in the table. 0 when every bus opened, kInitBusMissing when one or
    // more could not be opened (the table is still filled, devices on the
    // other buses work), kInitAlreadyDone when the table is not empty (it is
    // left as it is), kInitException on an exception.
    [[nodiscard]] static int InitDeviceManager(int busCount);
    // Closes every descriptor and empties the table.
    static void DeInitDeviceManager();
    // The process's bus table (cI2cBusTable): index = bus number, value =
    // descriptor or -1; empty before InitDeviceManager.
    static const std::vector<int32_t>& BusDescriptors();
    // Opens "/dev/i2c-<bus>" read-write; the descriptor or -1.
    [[nodiscard]] static int OpenBus(int bus);
    // The table entry of bus, -1 when there is none.
    static int GetBusFd(int bus);

    // Takes the bus descriptor and checks the address with I2C_SLAVE; the
    // device is alive when both succeed.
    cI2cDevice(int address, int bus, const char* name);
    virtual ~cI2cDevice() = default;

    // One write message of len bytes; counted; logged when logErrors.
    [[nodiscard]] int Write(const void* data, int len, bool logErrors = true);
    // One read message. strict: fails at once on a dead chip, logs and counts;
    // quiet (strict false): always reaches the bus, neither logs nor counts.
    [[nodiscard]] int Read(void* data, int len, bool strict = true);
    // Write message then read message in one transfer (repeated start).
    [[nodiscard]] int WriteRead(const void* wdata, int wlen, void* rdata, int rlen, bool logErrors = true);
    // Register reads: WriteRead of the one-byte register number, or of a
    // two-byte address sent low byte first (pass it byte-swapped when the
    // chip wants the high byte first).
    [[nodiscard]] int ReadRegs(uint8_t reg, void* data, int len, bool logErrors = true);
    [[nodiscard]] int ReadRegs16(uint16_t reg, void* data, int len, bool logErrors = true);
    // e->value = register AND e->mask; mask 0 gives 0 without a transfer.
    // countErrors counts the outcome once more on top of the transfer.
    [[nodiscard]] int ReadReg(I2cRegEntry* e, bool countErrors = true);
    // Masked register write (I2cRegEntry semantics); read-modify-write unless
    // the mask is 0xFF; mask 0 succeeds without a transfer.
    [[nodiscard]] int WriteReg(const I2cRegEntry* e, bool logErrors = true);
    // Two-byte register write, up to 5 attempts.
    [[nodiscard]] int WriteRegRetry(const uint8_t regAndValue[2]);
    // Register read, up to 5 attempts; len 0 succeeds at once.
    [[nodiscard]] int ReadRegsRetry(uint8_t reg, void* data, int len);
    // WriteReg then read back and compare under the mask; 5 attempts with
    // retry (failure then counted), 1 without (nothing counted).
    [[nodiscard]] int WriteReadCompare(const I2cRegEntry* e, bool retry);

    // A write that neither logs nor counts towards the dead rule, tried even
    // on a dead chip: acknowledge polling of a chip that refuses its address
    // while busy (an EEPROM write cycle). 0 when the chip acknowledged.
    [[nodiscard]] int WritePoll(const void* data, int len);

    // True when the chip answers a one-byte read (it is then alive again
    // with no errors). Works on a dead device.
    [[nodiscard]] bool Probe();
    // True when a one-byte read at address on bus succeeds.
    [[nodiscard]] static bool AddressTest(int bus, int address);
    // Changes the address later transfers use (register pages).
    void SetAddress(int address);
    // The dead-device rule: a success clears the count, a failure adds one
    // and the 15th declares the chip dead.
    void CountError(bool failed);

    bool IsAlive() const { return mbAlive; }
    int GetAddress() const { return muAddress; }
    int GetFd() const { return miFd; }
    const char* GetName() const { return mcName; }
    uint8_t GetConsecutiveErrors() const { return muErrors; }

    SITE_LOG_MEMBERS

protected:
    // One I2C_RDWR request of one or two messages; 0 or the errno.
    [[nodiscard]] int Transfer(const void* wdata, int wlen, void* rdata, int rlen);

    int32_t miFd = -1;
    uint8_t muAddress = 0;
    char mcName[16] = {};
    bool mbAlive = false;
    uint8_t muErrors = 0;
};
