#include "OvrelEepromConfig.h"

#include "DriverSingleton.h"
#include "PromM24512xx.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <vector>

#define CFG_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "EE_CONFIG ERR: ", format, ##__VA_ARGS__)
#define CFG_INFO(format, ...) SITE_PLOG(MsgLevel_Info, Info, "EE_CONFIG : ", format, ##__VA_ARGS__)

using namespace promlayout;

Logger* OvrelEepromConfig::mpLogger = nullptr;
LogLevel_e OvrelEepromConfig::mLogLevel = MsgLevel_Warn;
OvrelEepromConfig* OvrelEepromConfig::pOvrelEepromConfig = nullptr;

namespace {

constexpr int kPromAddress = 0x54;
constexpr int kPromBus = 0;
constexpr int kWpModule = 906;
constexpr int kWpPin = 9;
constexpr uint32_t kProtectedSize = kProtectedLast - kProtectedFirst + 1;
constexpr uint32_t kClearSize = kClearLast - kClearFirst + 1;

const char* const kDefaultNames[kPcbRecords] = {"Motherboard", "LCD Adapter", "Ovrel Option Card", "Reserved   "};

} // namespace

OvrelEepromConfig* OvrelEepromConfig::GetInstance()
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    return SingletonGetOrCreate(
        pOvrelEepromConfig, &DeleteInstance,
        []() -> OvrelEepromConfig* {
            cPromM24512xx* prom = cPromM24512xx::GetInstance(kPromAddress, kPromBus, kWpModule, kWpPin);
            if (prom == nullptr) {
                CFG_CRITICAL("Error while creating OvrelEepromConfig Instance.");
                return nullptr;
            }
            OvrelEepromConfig* config = new OvrelEepromConfig(prom);
            config->ReadProtectedArea();
            config->ReadClearArea();
            config->CheckPcbInfo();
            return config;
        },
        [](const char* what) { CFG_CRITICAL("Exception in OvrelEepromConfig::GetInstance%s.", what); });
}

void OvrelEepromConfig::DeleteInstance() { SingletonDelete(pOvrelEepromConfig); }

OvrelEepromConfig::OvrelEepromConfig(cPromM24512xx* prom) : mpProm(prom), mpMirror(new uint8_t[kUsableSize])
{
    std::memset(mpMirror, 0xFF, kUsableSize);
    mCipher.LoadKey();
}

OvrelEepromConfig::~OvrelEepromConfig()
{
    OPENSSL_cleanse(mpMirror, kUsableSize);
    delete[] mpMirror;
}

int OvrelEepromConfig::ReadProtectedArea()
{
    uint8_t scratch[kProtectedSize];
    int rc = 1;
    if (mpProm->Read(scratch, kProtectedFirst, kProtectedLast) != 0) {
        CFG_CRITICAL("Unable to read the protected area.");
    } else if (!mCipher.HasKey() && mCipher.LoadKey() != 0) {
        CFG_CRITICAL("No key for the protected area: the identity is unavailable.");
        mbProtectedRead = false;
    } else if (mCipher.Apply(scratch, sizeof scratch) != 0) {
        CFG_CRITICAL("Unable to decipher the protected area.");
        mbProtectedRead = false;
    } else {
        std::memcpy(mpMirror + kProtectedFirst, scratch, sizeof scratch);
        mbProtectedRead = true;
        mbProtectedChanged = false;
        mbIdentityChanged = true;
        rc = 0;
    }
    OPENSSL_cleanse(scratch, sizeof scratch);
    return rc;
}

int OvrelEepromConfig::ReadClearArea()
{
    std::vector<uint8_t> scratch(kClearSize);
    if (mpProm->Read(scratch.data(), kClearFirst, kClearLast) != 0) {
        CFG_CRITICAL("Unable to read the clear area.");
        return 1;
    }
    std::memcpy(mpMirror + kClearFirst, scratch.data(), kClearSize);
    mbClearRead = true;
    mbClearChanged = false;
    mbIdentityChanged = true;
    return 0;
}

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
    std::memcpy(stored, mpMirror + kProtectedFirst, sizeof stored);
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
    if (!mbClearChanged)
        return 0;
    if (!mbClearRead) {
        // The mirror's clear area holds 0xFF where the chip was never read:
        // writing it would wipe the board records and boot counters.
        CFG_CRITICAL("The clear area is unavailable: nothing written.");
        return 1;
    }
    if (mpProm->Write(mpMirror + kClearFirst, kClearFirst, kClearLast) != 0) {
        CFG_CRITICAL("Writing the clear area failed.");
        return 1;
    }
    mbClearChanged = false;
    return 0;
}

bool OvrelEepromConfig::MacBlank(uint32_t offset) const
{
    for (uint32_t i = 0; i < kMacLen; ++i)
        if (mpMirror[offset + i] != 0xFF)
            return false;
    return true;
}

void OvrelEepromConfig::MacText(uint32_t offset, char out[18]) const
{
    const uint8_t* m = mpMirror + offset;
    std::snprintf(out, 18, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

int OvrelEepromConfig::IsValid()
{
    if (!mbProtectedRead || !mbClearRead) {
        CFG_INFO("The identity is unavailable.");
        return 0;
    }
    if (std::memcmp(mpMirror + kMacManage, mpMirror + kMacInternal, kMacLen) == 0 && !MacBlank(kMacManage))
        return 1;
    // The management MAC is deciphered content: only the clear one is shown.
    char clear[18];
    MacText(kMacInternal, clear);
    CFG_INFO("Mac Addresses do not match.");
    CFG_INFO(" - Clear Mac is : %s", clear);
    return 0;
}

int OvrelEepromConfig::GetSerialNumber(char out[7])
{
    out[0] = '\0';
    if (!mbProtectedRead)
        return 1;
    std::memcpy(out, mpMirror + kSerial, kSerialLen);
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

uint8_t OvrelEepromConfig::GetFailedBootCount() const { return mpMirror[kFailedBootCount]; }

uint16_t OvrelEepromConfig::GetTotalBootCount() const
{
    return uint16_t(mpMirror[kTotalBootCount] | mpMirror[kTotalBootCount + 1] << 8);
}

uint8_t OvrelEepromConfig::GetBootStatus() const { return mpMirror[kBootStatus]; }

int OvrelEepromConfig::SetFailedBootCount(uint8_t n)
{
    if (!mbClearRead) {
        CFG_CRITICAL("The clear area is unavailable: FailedBootCount not written.");
        return 1;
    }
    if (n == mpMirror[kFailedBootCount]) {
        CFG_INFO("FailedBootCount in Prom (%d) same as FailedBootCount (%d)", int(mpMirror[kFailedBootCount]),
                 int(n));
        return 0;
    }
    uint8_t page[kPageSize];
    std::memcpy(page, mpMirror + kFailedBootCount, kPageSize);
    page[0] = n;
    const int rc = mpProm->Write(page, kFailedBootCount, kFailedBootCount + kPageSize - 1);
    if (rc == 0)
        mpMirror[kFailedBootCount] = n;
    return rc;
}

int OvrelEepromConfig::SetMacInternal(const uint8_t mac[6])
{
    if (mac == nullptr) {
        CFG_CRITICAL("Null internal mac address in SetMacInternal().");
        return 1;
    }
    std::memcpy(mpMirror + kMacInternal, mac, kMacLen);
    mbClearChanged = true;
    return 0;
}

int OvrelEepromConfig::GetPcbInfo(int index, PromPcbInfo_t* out) const
{
    if (out == nullptr || index < 0 || index >= kPcbRecords)
        return 1;
    std::memcpy(out, mpMirror + kPcbInfo + kPcbRecordSize * uint32_t(index), sizeof *out);
    return 0;
}

bool OvrelEepromConfig::IsOwnPcbInfo(const PromPcbInfo_t& record) { return std::strncmp(record.qpn, "604", 3) == 0; }

int OvrelEepromConfig::SetPcbInfo(int index, const PromPcbInfo_t& record)
{
    if (index < 0 || index >= kPcbRecords)
        return 1;
    const uint32_t first = kPcbInfo + kPcbRecordSize * uint32_t(index);
    const int rc = mpProm->Write(&record, first, first + kPcbRecordSize - 1);
    if (rc == 0) {
        std::memcpy(mpMirror + first, &record, sizeof record);
        mbIdentityChanged = true;
    }
    return rc;
}

int OvrelEepromConfig::SetAllPcbInfo(const PromPcbInfo_t records[4])
{
    int rc = 0;
    for (int i = 0; i < kPcbRecords; ++i)
        rc |= SetPcbInfo(i, records[i]);
    return rc;
}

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

int OvrelEepromConfig::CheckPcbInfo()
{
    if (!mbClearRead) {
        CFG_CRITICAL("The clear area is unavailable: board records not checked.");
        return 1;
    }
    const uint8_t* records = mpMirror + kPcbInfo;
    const char* name = reinterpret_cast<const char*>(records);
    if (strnlen(name, 108) == 11 && std::memcmp(name, "Motherboard", 11) == 0)
        return 0;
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

int OvrelEepromConfig::MakeValid(const char* serial, const uint8_t mac[6])
{
    if (mac == nullptr) {
        CFG_CRITICAL("Null internal mac address in MakeValid().");
        return 1;
    }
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
    std::memset(mpMirror + kProtectedFirst, 0xFF, kProtectedSize);
    std::memcpy(mpMirror + kSerial, serial, kSerialLen);
    std::memcpy(mpMirror + kMacManage, mac, kMacLen);
    std::memcpy(mpMirror + kMacInternal, mac, kMacLen);
    // The mirror now holds the identity to store; the owner writes it.
    mbProtectedRead = true;
    mbProtectedChanged = true;
    mbClearChanged = true;
    mbIdentityChanged = true;
    return WriteDefaultPcbInfo();
}

int OvrelEepromConfig::EraseAll()
{
    std::memset(mpMirror, 0xFF, kUsableSize);
    mpMirror[kFailedBootCount] = 0;
    mpMirror[kTotalBootCount] = 0;
    mpMirror[kTotalBootCount + 1] = 0;
    int rc = mpProm->Write(mpMirror, 0, kUsableSize - 1);
    rc |= ReadProtectedArea();
    rc |= ReadClearArea();
    mbUpdated = true;
    return rc;
}

void OvrelEepromConfig::PrintHwInfo()
{
    char internal[18];
    GetInternalMacString(internal);
    std::printf("\n");
    std::printf(" Serial Number : %s\n", kProtectedText);
    std::printf(" Management MAC: %s\n", kProtectedText);
    std::printf(" Internal MAC     : %s\n\n", internal);
}

int OvrelEepromConfig::PromRead(void* dst, uint32_t first, uint32_t last) { return mpProm->Read(dst, first, last); }

int OvrelEepromConfig::PromWrite(const void* src, uint32_t first, uint32_t last)
{
    return mpProm->Write(src, first, last);
}
