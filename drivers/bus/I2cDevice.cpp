/*
 * Talks to one chip on an I2C bus through the kernel's i2c-dev interface. InitDeviceManager must
 * fill the shared bus table first, because a device looks up its descriptor once, in the
 * constructor. Data moves through Transfer, which returns an errno value that the public methods
 * turn into a plain success or failure. Outcomes feed CountError, except in the polling and
 * probing calls, and kDeadAfter failures in a row declare the chip dead. From then on counted
 * accesses fail without touching the bus, until Probe gets an answer.
 */
#include "I2cDevice.h"

#include "I2cBusTable.h"
#include "Plat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#define I2C_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "I2C Error : ", format, ##__VA_ARGS__)
#define I2C_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, "I2C       : ", format, ##__VA_ARGS__)

Logger* cI2cDevice::mpLogger = nullptr;
LogLevel_e cI2cDevice::mLogLevel = MsgLevel_Warn;

namespace {
// Takes the static pointer by reference and fills it once; either InitDeviceManager or a
// constructor may be the first to need it.
void AttachLogger(Logger*& logger)
{
    if (logger == nullptr)
        logger = Logger::GetInstance();
}
} // namespace

int cI2cDevice::InitDeviceManager(int busCount)
{
    AttachLogger(mpLogger);
    try {
        cI2cBusTable* table = cI2cBusTable::GetInstance();
        if (table == nullptr)
            return kInitException;
        std::vector<int32_t>& buses = table->Descriptors();
        // A second run would append: after six buses, bus 0 would get another entry at index 6.
        if (!buses.empty()) {
            I2C_CRITICAL("I2C Bus Already initialized with num devices %d", int(buses.size()));
            return kInitAlreadyDone;
        }
        bool missing = false;
        for (int bus = 0; bus < busCount; ++bus) {
            const int fd = OpenBus(bus);
            // A failed bus is stored as -1 to keep index and bus number equal, and the loop goes
            // on so that the other buses stay usable.
            buses.push_back(fd);
            missing = missing || fd < 0;
        }
        return missing ? kInitBusMissing : 0;
    } catch (const std::exception& e) {
        I2C_CRITICAL("I2C Bus Exception %s", e.what());
        return kInitException;
    }
}

void cI2cDevice::DeInitDeviceManager() { cI2cBusTable::DeleteInstance(); }

// Uses Existing, so a lookup never creates the table; without one the caller gets a lasting empty
// vector to refer to.
const std::vector<int32_t>& cI2cDevice::BusDescriptors()
{
    static const std::vector<int32_t> kNone;
    cI2cBusTable* table = cI2cBusTable::Existing();
    return table != nullptr ? table->Descriptors() : kNone;
}

int cI2cDevice::OpenBus(int bus)
{
    char path[32];
    std::snprintf(path, sizeof path, "/dev/i2c-%d", bus);
    const int fd = plat::Open(path, O_RDWR);
    if (fd < 0) {
        I2C_CRITICAL("Unable to open bus %d.  Result: %d", bus, -1);
        std::fflush(stdout);
        return -1;
    }
    I2C_INFO("I2C Bus %d open.", bus);
    return fd;
}

int cI2cDevice::GetBusFd(int bus)
{
    const std::vector<int32_t>& buses = BusDescriptors();
    if (bus < 0 || size_t(bus) >= buses.size()) {
        I2C_CRITICAL("I2C GetBusFd failed FileDescriptors = %d. Perhaps you need to do InitDeviceManager.",
                     int(buses.size()));
        return -1;
    }
    // May still be -1, for a bus that did not open; the constructor tests for it.
    return buses[size_t(bus)];
}

cI2cDevice::cI2cDevice(int address, int bus, const char* name) : muAddress(uint8_t(address & 0x7F))
{
    AttachLogger(mpLogger);
    std::snprintf(mcName, sizeof mcName, "%s", name != nullptr ? name : "");
    I2C_INFO("Creating I2C device %s.", mcName);
    miFd = GetBusFd(bus);
    if (miFd < 0) {
        I2C_CRITICAL("%s GetBusFd Failed.", mcName);
        return;
    }
    // The address is checked once; transfers name it themselves.
    const int rc = plat::Ioctl(miFd, I2C_SLAVE, static_cast<unsigned long>(address));
    // A refusal, such as EBUSY when a kernel driver holds the address, returns before mbAlive is
    // set but keeps the descriptor, so Probe can still bring the device up.
    if (rc < 0) {
        const int err = errno;
        I2C_CRITICAL("%s creation failed with result: %d (%s)", mcName, rc, std::strerror(err));
        return;
    }
    I2C_INFO(" - Device creation OK");
    muErrors = 0;
    mbAlive = true;
}

// Write and read parts go out as one I2C_RDWR request, joined by a repeated start, so no other
// transfer can come between a register address and its data. An empty part adds no message.
int cI2cDevice::Transfer(const void* wdata, int wlen, void* rdata, int rlen)
{
    if (miFd < 0)
        return EBADF;
    if (wlen > kMaxMessage || rlen > kMaxMessage)
        return EINVAL; // the kernel's limit; the message length field is 16 bits
    struct i2c_msg msgs[2];
    uint32_t n = 0;
    if (wlen > 0)
        msgs[n++] = {muAddress, 0, uint16_t(wlen), static_cast<uint8_t*>(const_cast<void*>(wdata))};
    if (rlen > 0)
        msgs[n++] = {muAddress, I2C_M_RD, uint16_t(rlen), static_cast<uint8_t*>(rdata)};
    struct i2c_rdwr_ioctl_data request = {msgs, n};
    if (plat::Ioctl(miFd, I2C_RDWR, &request) < 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

void cI2cDevice::CountError(bool failed)
{
    if (!mbAlive)
        return; // a dead chip's count stays where it died
    if (!failed) {
        muErrors = 0;
        return;
    }
    ++muErrors;
    I2C_INFO("%s Num Consecutive Errors: %d/%d.", mcName, int(muErrors), int(kDeadAfter));
    if (muErrors >= kDeadAfter) {
        mbAlive = false;
        I2C_CRITICAL("%s (Addr 0x%02x) is being declared dead due to communication errors.", mcName,
                     unsigned(muAddress));
    }
}

int cI2cDevice::Write(const void* data, int len, bool logErrors)
{
    if (len == 0)
        return 0;
    // Refusals here are not counted as errors, since nothing went over the bus.
    if (len < 0 || data == nullptr || miFd < 0 || !mbAlive)
        return 1;
    const int err = Transfer(data, len, nullptr, 0);
    if (err != 0 && logErrors)
        I2C_CRITICAL("I2C Device %s Write failed with: %s", mcName, std::strerror(err));
    CountError(err != 0);
    return err != 0 ? 1 : 0;
}

// Without strict, the read also reaches a dead chip and leaves log and error count alone, as
// AddressTest needs.
int cI2cDevice::Read(void* data, int len, bool strict)
{
    if (len == 0)
        return 0;
    if (len < 0 || data == nullptr || miFd < 0 || (strict && !mbAlive))
        return 1;
    const int err = Transfer(nullptr, 0, data, len);
    if (strict) {
        if (err != 0)
            I2C_CRITICAL("I2C Device %s Read failed with: %s", mcName, std::strerror(err));
        CountError(err != 0);
    }
    return err != 0 ? 1 : 0;
}

int cI2cDevice::WriteRead(const void* wdata, int wlen, void* rdata, int rlen, bool logErrors)
{
    if (rlen == 0 && wlen == 0)
        return 0;
    if (wlen < 0 || rlen < 0 || (wlen > 0 && wdata == nullptr) || (rlen > 0 && rdata == nullptr) || miFd < 0 ||
        !mbAlive)
        return 1;
    const int err = Transfer(wdata, wlen, rdata, rlen);
    if (err != 0 && logErrors) {
        I2C_CRITICAL("I2C Device %s read failed:", mcName);
        I2C_CRITICAL(" - Error:  %s", std::strerror(err));
    }
    CountError(err != 0);
    return err != 0 ? 1 : 0;
}

int cI2cDevice::ReadRegs(uint8_t reg, void* data, int len, bool logErrors)
{
    return WriteRead(&reg, 1, data, len, logErrors);
}

int cI2cDevice::ReadRegs16(uint16_t reg, void* data, int len, bool logErrors)
{
    // Low byte first: register 0x1234 goes out as 0x34, 0x12.
    const uint8_t address[2] = {uint8_t(reg & 0xFF), uint8_t(reg >> 8)};
    return WriteRead(address, 2, data, len, logErrors);
}

int cI2cDevice::ReadReg(I2cRegEntry* e, bool countErrors)
{
    if (e == nullptr)
        return 1;
    if (e->mask == 0) {
        e->value = 0;
        return 0;
    }
    if (!mbAlive)
        return 1;
    uint8_t value = 0;
    const int rc = ReadRegs(e->map, &value, 1, true);
    // The bits are not shifted down: byte 0xA5 with mask 0xF0 gives 0xA0. On failure the caller's
    // value is untouched.
    if (rc == 0)
        e->value = value & e->mask;
    if (countErrors)
        CountError(rc != 0);
    return rc;
}

int cI2cDevice::WriteReg(const I2cRegEntry* e, bool logErrors)
{
    if (e == nullptr)
        return 1;
    if (e->mask == 0)
        return 0;
    if (miFd < 0 || !mbAlive)
        return 1;
    uint8_t bits = e->value & e->mask;
    bool ok = true;
    // A full mask needs no read. Otherwise the bits outside the mask are kept: current 0xA5, mask
    // 0x0F and value 0x03 give 0xA3.
    if (e->mask != 0xFF) {
        uint8_t current = 0;
        ok = ReadRegs(e->map, &current, 1, true) == 0;
        bits = uint8_t((current & ~e->mask) | bits);
    }
    const uint8_t out[2] = {e->map, bits};
    // After a failed read nothing is written, since the bits to keep are unknown and would go out
    // as zeros.
    ok = ok && Write(out, 2, false) == 0;
    if (!ok && logErrors)
        I2C_CRITICAL("Unable to write to register 0x%02x of %s.", unsigned(e->map), mcName);
    CountError(!ok);
    return ok ? 0 : 1;
}

// Repeats without a pause. If the chip is declared dead on the way, the remaining attempts fail at
// once in Write.
int cI2cDevice::WriteRegRetry(const uint8_t regAndValue[2])
{
    if (regAndValue == nullptr)
        return 1;
    for (int attempt = 1; attempt <= kRetryAttempts; ++attempt) {
        if (Write(regAndValue, 2, false) == 0) {
            CountError(false);
            return 0;
        }
        I2C_INFO(" - Failed attempt %d.", attempt);
    }
    I2C_CRITICAL("All attempts to write %s (WORWA), Map: 0x%02x failed.", mcName, unsigned(regAndValue[0]));
    CountError(true);
    return 1;
}

int cI2cDevice::ReadRegsRetry(uint8_t reg, void* data, int len)
{
    if (len == 0)
        return 0;
    for (int attempt = 1; attempt <= kRetryAttempts; ++attempt) {
        // Passes false so that single failed attempts log no critical read error.
        if (ReadRegs(reg, data, len, false) == 0) {
            CountError(false);
            return 0;
        }
        I2C_INFO(" - Failed attempt %d.", attempt);
    }
    I2C_CRITICAL("All attempts to read %s, MAP 0x%02x failed.", mcName, unsigned(reg));
    CountError(true);
    return 1;
}

int cI2cDevice::WriteReadCompare(const I2cRegEntry* e, bool retry)
{
    if (e == nullptr)
        return 1;
    if (e->mask == 0)
        return 0;
    // Only masked bits are compared: value 0x1F with mask 0x0F expects 0x0F, and a readback of
    // 0xAF passes.
    const uint8_t expected = e->value & e->mask;
    const int attempts = retry ? kRetryAttempts : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        uint8_t readback = 0;
        // A failed access uses up an attempt just as a mismatch does.
        if (WriteReg(e, false) != 0 || ReadRegs(e->map, &readback, 1, true) != 0)
            continue;
        if ((readback & e->mask) == expected) {
            if (retry)
                CountError(false);
            return 0;
        }
        I2C_INFO("I2C Device %s Compare Failure: ", mcName);
        I2C_INFO(" - Map: 0x%02x, Mask: 0x%02x", unsigned(e->map), unsigned(e->mask));
        I2C_INFO(" - Attempt %d, Written: 0x%02x, Readback: 0x%02x", attempt, unsigned(expected), unsigned(readback));
    }
    // Without retry a plain mismatch returns 1 but is neither counted nor logged as critical.
    if (retry) {
        I2C_CRITICAL("All attempts to write %s (WRC), Map: 0x%02x failed.", mcName, unsigned(e->map));
        CountError(true);
    }
    return 1;
}

// Skips the alive check, the log and the count, so a chip that does not acknowledge while busy can
// be polled without being declared dead. Unlike in Write, zero length is a failure.
int cI2cDevice::WritePoll(const void* data, int len)
{
    if (len <= 0 || data == nullptr)
        return 1;
    return Transfer(data, len, nullptr, 0) == 0 ? 0 : 1;
}

// Goes straight to Transfer, because a strict Read would refuse a dead chip. One byte read
// successfully revives the device; a failed probe changes nothing.
bool cI2cDevice::Probe()
{
    uint8_t byte = 0;
    if (Transfer(nullptr, 0, &byte, 1) != 0)
        return false;
    I2C_INFO("Device %s was found.", mcName);
    mbAlive = true;
    muErrors = 0;
    return true;
}

// Builds a short-lived device on the shared descriptor. On an open bus the read runs even when the
// constructor's address check was refused, so the chip's answer decides.
bool cI2cDevice::AddressTest(int bus, int address)
{
    cI2cDevice device(address, bus, "AddressTest");
    uint8_t byte = 0;
    return device.Read(&byte, 1, false) == 0;
}

// Affects later transfers only. The address is not checked with I2C_SLAVE again, and the alive
// flag and error count carry over.
void cI2cDevice::SetAddress(int address) { muAddress = uint8_t(address & 0x7F); }

// This file's shorthands end here: sources are compiled in batches.
#undef I2C_CRITICAL
#undef I2C_INFO
