/*
 * Keeps a memory mirror of a board's identity EEPROM, which has a protected area stored enciphered
 * and a clear area with the internal MAC, boot counters and board records. Creating the single
 * instance loads both areas into the mirror and then checks the board records. Getters answer from
 * the mirror. Some setters write straight to the chip, while a new identity or internal MAC waits
 * in the mirror until WriteProtectedArea and FlushClearArea store it. The flags mbProtectedRead
 * and mbClearRead tell whether each part of the mirror holds real content, and both store calls
 * refuse to write without them.
 */
#include "OvrelEepromConfig.h"

#include "PromM24512xx.h"
#include "Singleton.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// The ## before __VA_ARGS__ drops the comma when a message has no arguments.
#define CFG_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "EE_CONFIG ERR: ", format, ##__VA_ARGS__)
#define CFG_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, "EE_CONFIG : ", format, ##__VA_ARGS__)

using namespace promlayout;

// Stays null until GetInstance sets it, before the factory or its error handler can log.
Logger* OvrelEepromConfig::mpLogger = nullptr;
LogLevel_e OvrelEepromConfig::mLogLevel = MsgLevel_Warn;

namespace {

constexpr int kPromAddress = 0x54;
constexpr int kPromBus = 0;
constexpr int kWpModule = 906;
constexpr int kWpPin = 9;
// First and last offsets are both inclusive, hence the + 1.
constexpr uint32_t kProtectedSize = kProtectedLast - kProtectedFirst + 1;
constexpr uint32_t kClearSize = kClearLast - kClearFirst + 1;

// The first name must stay in step with CheckPcbInfo, which recognises initialised records by it.
const char* const kDefaultNames[kPcbRecords] = {"Motherboard", "LCD Adapter", "Ovrel Option Card", "Reserved   "};

} // namespace

// Gives null when the EEPROM driver cannot be had. Failed area reads do not stop creation: the
// object then exists with its areas marked unavailable.
OvrelEepromConfig* OvrelEepromConfig::GetInstance()
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    return cSingleton<OvrelEepromConfig>::GetOrCreate(
        []() -> OvrelEepromConfig* {
            cPromM24512xx* prom = GetEeprom();
            if (prom == nullptr) {
                CFG_CRITICAL("Error while creating OvrelEepromConfig Instance.");
                return nullptr;
            }
            // The unique_ptr frees the object if a step below throws. The reads must come before
            // CheckPcbInfo, which judges the mirror's board records.
            std::unique_ptr<OvrelEepromConfig> config(new OvrelEepromConfig(prom));
            // Failures are logged and leave the areas marked unavailable,
            // which every reader and writer checks.
            (void)config->ReadProtectedArea();
            (void)config->ReadClearArea();
            (void)config->CheckPcbInfo();
            return config.release();
        },
        [](const char* what) { CFG_CRITICAL("Exception in OvrelEepromConfig::GetInstance%s.", what); });
}

cPromM24512xx* OvrelEepromConfig::GetEeprom()
{
    return cPromM24512xx::GetInstance(kPromAddress, kPromBus, kWpModule, kWpPin);
}

OvrelEepromConfig* OvrelEepromConfig::Existing() { return cSingleton<OvrelEepromConfig>::Existing(); }

void OvrelEepromConfig::DeleteInstance() { cSingleton<OvrelEepromConfig>::Delete(); }

// The mirror starts as 0xFF, like an erased chip. Getters that do not check for availability show
// this: until the clear area is read, the failed boot count is 255 and the total 65535.
OvrelEepromConfig::OvrelEepromConfig(cPromM24512xx* prom) : mpProm(prom), mMirror(kUsableSize, 0xFF)
{
    (void)mCipher.LoadKey(); // without a key the identity reads as unavailable (logged)
}

// The mirror holds deciphered identity data. OPENSSL_cleanse is used because a plain memset before
// freeing may be optimised away.
OvrelEepromConfig::~OvrelEepromConfig() { OPENSSL_cleanse(mMirror.data(), mMirror.size()); }

// Reads and deciphers in a scratch buffer, so the mirror changes only when every step has worked.
// A missing key is loaded again on each call, so a key that arrives late still takes effect.
int OvrelEepromConfig::ReadProtectedArea()
{
    uint8_t scratch[kProtectedSize];
    int rc = 1;
    // A failed chip read leaves the mirror and its flag as they were; a key or cipher failure
    // marks the area unavailable.
    if (mpProm->Read(scratch, kProtectedFirst, kProtectedLast) != 0) {
        CFG_CRITICAL("Unable to read the protected area.");
    } else if (!mCipher.HasKey() && mCipher.LoadKey() != 0) {
        CFG_CRITICAL("No key for the protected area: the identity is unavailable.");
        mbProtectedRead = false;
    } else if (mCipher.Apply(scratch, sizeof scratch) != 0) {
        CFG_CRITICAL("Unable to decipher the protected area.");
        mbProtectedRead = false;
    } else {
        std::memcpy(mMirror.data() + kProtectedFirst, scratch, sizeof scratch);
        mbProtectedRead = true;
        // Mirror and chip now agree, so nothing is waiting to be written; an unsaved change has
        // been replaced.
        mbProtectedChanged = false;
        mbIdentityChanged = true;
        rc = 0;
    }
    // Every path comes through here, so the plain text never stays on the stack.
    OPENSSL_cleanse(scratch, sizeof scratch);
    return rc;
}

// The mirror is touched only after a complete read. A successful read drops a pending
// SetMacInternal, since it overwrites the mirror and clears the changed flag.
int OvrelEepromConfig::ReadClearArea()
{
    std::vector<uint8_t> scratch(kClearSize);
    if (mpProm->Read(scratch.data(), kClearFirst, kClearLast) != 0) {
        CFG_CRITICAL("Unable to read the clear area.");
        return 1;
    }
    std::memcpy(mMirror.data() + kClearFirst, scratch.data(), kClearSize);
    mbClearRead = true;
    mbClearChanged = false;
    mbIdentityChanged = true;
    return 0;
}

// Enciphers a copy of the mirror, writes it and reads the chip back. The result is 0 only if the
// read-back works too, so 1 can also follow a completed write.
int OvrelEepromConfig::WriteProtectedArea()
{
    if (!mCipher.HasKey()) {
        CFG_CRITICAL("No key for the protected area: nothing written.");
        return 1;
    }
    if (!mbProtectedRead) {
        // Neither read nor made by MakeValid: the mirror holds no identity.
        CFG_CRITICAL("The protected area is unavailable: nothing written.");
        return 1;
    }
    uint8_t stored[kProtectedSize];
    std::memcpy(stored, mMirror.data() + kProtectedFirst, sizeof stored);
    // The same Apply call serves both directions: here it enciphers, in ReadProtectedArea it
    // deciphers. Working on a copy keeps the mirror in plain form.
    int rc = mCipher.Apply(stored, sizeof stored);
    if (rc == 0)
        rc = mpProm->Write(stored, kProtectedFirst, kProtectedLast);
    OPENSSL_cleanse(stored, sizeof stored);
    if (rc != 0) {
        CFG_CRITICAL("Writing the protected area failed.");
        return 1;
    }
    mbProtectedChanged = false;
    mbUpdated = true;
    return ReadProtectedArea();
}

int OvrelEepromConfig::FlushClearArea()
{
    // Tested first, so a call with nothing pending succeeds even when the clear area is
    // unavailable.
    if (!mbClearChanged)
        return 0;
    if (!mbClearRead) {
        // The mirror's clear area holds 0xFF where the chip was never read:
        // writing it would wipe the board records and boot counters.
        CFG_CRITICAL("The clear area is unavailable: nothing written.");
        return 1;
    }
    if (mpProm->Write(mMirror.data() + kClearFirst, kClearFirst, kClearLast) != 0) {
        CFG_CRITICAL("Writing the clear area failed.");
        return 1;
    }
    // Reached only after a good write; a failure leaves the change pending for another call.
    mbClearChanged = false;
    return 0;
}

// Blank means all six bytes are 0xFF, the erased state; a single other byte makes it a real
// address.
bool OvrelEepromConfig::MacBlank(uint32_t offset) const
{
    for (uint32_t i = 0; i < kMacLen; ++i)
        if (mMirror[offset + i] != 0xFF)
            return false;
    return true;
}

void OvrelEepromConfig::MacText(uint32_t offset, char out[18]) const
{
    const uint8_t* m = mMirror.data() + offset;
    // Six pairs of digits and five colons are 17 characters, which with the terminator fill the 18
    // bytes exactly.
    std::snprintf(out, 18, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

bool OvrelEepromConfig::IsValid()
{
    if (!mbProtectedRead || !mbClearRead) {
        CFG_INFO("The identity is unavailable.");
        return false;
    }
    // Two erased addresses also compare equal, so a blank one is ruled out separately.
    if (std::memcmp(mMirror.data() + kMacManage, mMirror.data() + kMacInternal, kMacLen) == 0 && !MacBlank(kMacManage))
        return true;
    // The management MAC is deciphered content: only the clear one is shown.
    char clear[18];
    MacText(kMacInternal, clear);
    CFG_INFO("Mac Addresses do not match.");
    CFG_INFO(" - Clear Mac is : %s", clear);
    return false;
}

int OvrelEepromConfig::GetSerialNumber(char out[7])
{
    // Callers get a terminated empty string even when the call fails.
    out[0] = '\0';
    if (!mbProtectedRead)
        return 1;
    std::memcpy(out, mMirror.data() + kSerial, kSerialLen);
    // The stored digits carry no terminator, so it is added here; out needs kSerialLen + 1 bytes.
    out[kSerialLen] = '\0';
    return 0;
}

int OvrelEepromConfig::GetManagementMacString(char out[18])
{
    out[0] = '\0';
    if (!mbProtectedRead)
        return 1;
    MacText(kMacManage, out);
    return 0;
}

int OvrelEepromConfig::GetInternalMacString(char out[18])
{
    out[0] = '\0';
    if (!mbClearRead)
        return 1;
    MacText(kMacInternal, out);
    return 0;
}

uint8_t OvrelEepromConfig::GetFailedBootCount() const { return mMirror[kFailedBootCount]; }

uint16_t OvrelEepromConfig::GetTotalBootCount() const
{
    // Stored low byte first: bytes 0x34, 0x12 give 0x1234.
    return uint16_t(mMirror[kTotalBootCount] | mMirror[kTotalBootCount + 1] << 8);
}

uint8_t OvrelEepromConfig::GetBootStatus() const { return mMirror[kBootStatus]; }

// Writes to the chip at once, unlike SetMacInternal, and skips the write when the value is
// unchanged.
int OvrelEepromConfig::SetFailedBootCount(uint8_t n)
{
    if (!mbClearRead) {
        CFG_CRITICAL("The clear area is unavailable: FailedBootCount not written.");
        return 1;
    }
    if (n == mMirror[kFailedBootCount]) {
        CFG_INFO("FailedBootCount in Prom (%d) same as FailedBootCount (%d)", int(mMirror[kFailedBootCount]),
                 int(n));
        return 0;
    }
    uint8_t page[kPageSize];
    // A whole page starting at the counter is written. The other bytes come from the mirror, which
    // is why the clear area must have been read.
    std::memcpy(page, mMirror.data() + kFailedBootCount, kPageSize);
    page[0] = n;
    const int rc = mpProm->Write(page, kFailedBootCount, kFailedBootCount + kPageSize - 1);
    // The mirror follows only a successful write, so a retry with the same value is not mistaken
    // for unchanged.
    if (rc == 0)
        mMirror[kFailedBootCount] = n;
    return rc;
}

// Changes the mirror only; FlushClearArea stores it, and refuses if the clear area was never read.
int OvrelEepromConfig::SetMacInternal(const uint8_t mac[6])
{
    if (mac == nullptr) {
        CFG_CRITICAL("Null internal mac address in SetMacInternal().");
        return 1;
    }
    std::memcpy(mMirror.data() + kMacInternal, mac, kMacLen);
    mbClearChanged = true;
    return 0;
}

int OvrelEepromConfig::GetPcbInfo(int index, PromPcbInfo_t* out) const
{
    if (out == nullptr || index < 0 || index >= kPcbRecords)
        return 1;
    // The stride is kPcbRecordSize but the copy is sizeof *out, so the structure and the record
    // size must stay equal.
    std::memcpy(out, mMirror.data() + kPcbInfo + kPcbRecordSize * uint32_t(index), sizeof *out);
    return 0;
}

// Looks at the first three characters only: "604283" passes, "Empty" does not.
bool OvrelEepromConfig::IsOwnPcbInfo(const PromPcbInfo_t& record) { return std::strncmp(record.qpn, "604", 3) == 0; }

// Writes the chip first and the mirror second, so a failed write leaves the mirror showing the old
// record.
int OvrelEepromConfig::SetPcbInfo(int index, const PromPcbInfo_t& record)
{
    if (index < 0 || index >= kPcbRecords)
        return 1;
    const uint32_t first = kPcbInfo + kPcbRecordSize * uint32_t(index);
    const int rc = mpProm->Write(&record, first, first + kPcbRecordSize - 1);
    if (rc == 0) {
        std::memcpy(mMirror.data() + first, &record, sizeof record);
        mbIdentityChanged = true;
    }
    return rc;
}

int OvrelEepromConfig::SetAllPcbInfo(const PromPcbInfo_t records[4])
{
    int rc = 0;
    // Goes on after a failure so that the other records are still tried; the combined result is
    // non-zero if one of them failed.
    for (int i = 0; i < kPcbRecords; ++i)
        rc |= SetPcbInfo(i, records[i]);
    return rc;
}

// Zeroes the whole record first, so unused bytes are 0 and not 0xFF. An index out of range leaves
// the name empty.
void OvrelEepromConfig::DefaultPcbInfo(int index, PromPcbInfo_t* out)
{
    std::memset(out, 0, sizeof *out);
    if (index >= 0 && index < kPcbRecords)
        std::snprintf(out->name, sizeof out->name, "%s", kDefaultNames[index]);
    std::snprintf(out->qpn, sizeof out->qpn, "%s", "Empty");
}

int OvrelEepromConfig::WriteDefaultPcbInfo()
{
    PromPcbInfo_t records[kPcbRecords];
    for (int i = 0; i < kPcbRecords; ++i)
        DefaultPcbInfo(i, &records[i]);
    return SetAllPcbInfo(records);
}

// Writes default records only over a fully erased area. Records already initialised, or holding
// other content, are left alone and count as success.
int OvrelEepromConfig::CheckPcbInfo()
{
    if (!mbClearRead) {
        CFG_CRITICAL("The clear area is unavailable: board records not checked.");
        return 1;
    }
    const uint8_t* records = mMirror.data() + kPcbInfo;
    const char* name = reinterpret_cast<const char*>(records);
    // The length is bounded because an erased record has no terminator. It must be exactly 11, so
    // a longer name that merely starts with "Motherboard" does not match.
    if (strnlen(name, 108) == 11 && std::memcmp(name, "Motherboard", 11) == 0)
        return 0;
    // One byte other than 0xFF in any of the four records is enough to keep them all.
    for (uint32_t i = 0; i < kPcbRecordSize * kPcbRecords; ++i) {
        if (records[i] != 0xFF) {
            CFG_INFO("Board records hold content of their own: left as found.");
            return 0;
        }
    }
    if (!mCipher.HasKey()) {
        CFG_CRITICAL("No key: the identity is unavailable, board records not written.");
        return 1;
    }
    std::printf("\n\n Initializing PCB information to \"Empty.\"");
    std::fflush(stdout);
    return WriteDefaultPcbInfo();
}

const char* OvrelEepromConfig::GetDefaultPartNumber(int index) { return index == 0 ? "604283" : "Empty"; }

// Makes all its checks before touching the mirror, so a refused call changes nothing. Board
// records go to the chip at once; the serial number and both MACs wait for WriteProtectedArea and
// FlushClearArea.
int OvrelEepromConfig::MakeValid(const char* serial, const uint8_t mac[6])
{
    if (mac == nullptr) {
        CFG_CRITICAL("Null internal mac address in MakeValid().");
        return 1;
    }
    // Length and digits are both tested: "12345a" is six characters long, but only five are
    // leading digits.
    if (serial == nullptr || std::strlen(serial) != kSerialLen || std::strspn(serial, "0123456789") != kSerialLen) {
        CFG_CRITICAL("A serial number is six digits.");
        return 1;
    }
    if (!mCipher.HasKey()) {
        CFG_CRITICAL("No key for the protected area: no identity made.");
        return 1;
    }
    if (!mbClearRead) {
        CFG_CRITICAL("The clear area is unavailable: no identity made.");
        return 1;
    }
    // Clears what an earlier identity left in the protected area before the new fields go in.
    std::memset(mMirror.data() + kProtectedFirst, 0xFF, kProtectedSize);
    std::memcpy(mMirror.data() + kSerial, serial, kSerialLen);
    std::memcpy(mMirror.data() + kMacManage, mac, kMacLen);
    // The same MAC goes into both areas, because IsValid accepts an identity only when the two
    // match.
    std::memcpy(mMirror.data() + kMacInternal, mac, kMacLen);
    // The mirror now holds the identity to store; the owner writes it.
    mbProtectedRead = true;
    mbProtectedChanged = true;
    mbClearChanged = true;
    mbIdentityChanged = true;
    return WriteDefaultPcbInfo();
}

// Erases the usable range in one write, then reloads both areas so that the mirror and flags
// reflect the chip.
int OvrelEepromConfig::EraseAll()
{
    std::memset(mMirror.data(), 0xFF, kUsableSize);
    // The counters restart from 0; left at 0xFF they would read as 255 and 65535.
    mMirror[kFailedBootCount] = 0;
    mMirror[kTotalBootCount] = 0;
    mMirror[kTotalBootCount + 1] = 0;
    int rc = mpProm->Write(mMirror.data(), 0, kUsableSize - 1);
    rc |= ReadProtectedArea();
    rc |= ReadClearArea();
    mbUpdated = true;
    return rc;
}

// Prints a fixed text in place of the serial number and management MAC, which are deciphered
// content; only the internal MAC is shown.
void OvrelEepromConfig::PrintHwInfo()
{
    char internal[18];
    (void)GetInternalMacString(internal); // an empty text while the identity is unavailable
    std::printf("\n");
    std::printf(" Serial Number : %s\n", kProtectedText);
    std::printf(" Management MAC: %s\n", kProtectedText);
    std::printf(" Internal MAC     : %s\n\n", internal);
}

int OvrelEepromConfig::PromRead(void* dst, uint32_t first, uint32_t last) { return mpProm->Read(dst, first, last); }

// Goes straight to the chip and leaves the mirror as it is, so the getters show the new bytes only
// after the area is read again.
int OvrelEepromConfig::PromWrite(const void* src, uint32_t first, uint32_t last)
{
    return mpProm->Write(src, first, last);
}

// This file's shorthands end here: sources are compiled in batches.
#undef CFG_CRITICAL
#undef CFG_INFO
