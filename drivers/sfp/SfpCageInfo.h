#pragma once
// Records every SFP class shares: the forms in which a cage addresses the
// module's registers, and the cage information record with its parts.
//
// SfpCageInfo_s is copied whole and compared byte-wise with the copy last
// published, so every record is zeroed whole (padding included) before it is
// filled, and copies go through memcpy. Texts are always zero-terminated.

#include "ValueMonitor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// SFF-8472 addresses of a module: the serial-ID area and the diagnostic area
// with its page-select register and the software-defined upper pages.
constexpr int kSfpAddrA = 0x50;
constexpr int kSfpAddrB = 0x51;

// A run of consecutive registers. Reads fill data with len bytes from reg;
// for writes data[0] is the start register sent first and len counts it.
struct SfpRegBlock {
    uint8_t reg;
    uint8_t len;
    uint8_t data[128];
};

// Where a field lies in a 256-byte page image (page only documents it).
struct SfpPageField {
    uint32_t page;
    uint8_t offset;
    uint8_t length;
};

struct SfpApprHw_s {
    uint8_t hwApproved;
    uint8_t ignoreCd;
    uint8_t swDefined;
    uint8_t diagOk;
    char partNumber[17];
    char vendorName[17];
    char vendorPn[17];
    char vendorRev[5];
    char descrShort[17];
    char descrLong[128];
};

struct SfpHwVitals_s {
    uint8_t warning;
    uint8_t alarm;
    int32_t warningFlags;
    int32_t alarmFlags;
    cValueMonitor temperature; // whole degrees C
    cValueMonitor supply;      // mV
};

// Addresses in network byte order.
struct IpStatusBinary_s {
    char hostName[18]; // the 17-byte name field, terminated
    uint8_t mac[6];
    uint8_t ip[4];
    uint8_t netmask[4];
    uint8_t gateway[4];
    uint8_t dns[4]; // never filled
    uint8_t dhcp;
    uint8_t dhcpSuccess;
};

struct SfpApprFpgaSw_s {
    uint32_t functionId;
    uint8_t approved;
    char partNumber[17];
    char descrShort[17];
    char descrLong[129];
};

struct SfpApprPers_s {
    uint32_t id;
    uint8_t approved;
    uint8_t versionMajor;
    uint8_t versionMinor;
    uint32_t tag;
    char partNumber[17];
    char descrShort[17];
    char descrLong[130];
};

constexpr int kSfpPersonalities = 4;

struct SfpCageInfo_s {
    char name[17];
    uint8_t present;
    uint8_t activePersonality; // index 0..3 of the running personality
    SfpApprHw_s hw;
    SfpHwVitals_s vitals;
    IpStatusBinary_s ipStatus;
    SfpApprFpgaSw_s fpgaSw;
    SfpApprPers_s personalities[kSfpPersonalities];
};

// One row of the manager's cage table.
struct SfpCageConfig {
    char name[16];
    uint8_t approvalsCount;
    const SfpApprHw_s* approvals;
    int32_t fpgaFunctionCount;
    const SfpApprFpgaSw_s* fpgaFunctions;
    int32_t personalityCount;
    const SfpApprPers_s* personalities;
    uint8_t i2cBus;
};

constexpr int kSfpCages = 4;

// Zeroes a record whole, padding included.
template <class T> inline void SfpZero(T& record) { std::memset(static_cast<void*>(&record), 0, sizeof record); }
// Copies a record byte for byte (padding included, unlike an assignment).
template <class T> inline void SfpCopy(T& to, const T& from)
{
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
}
template <class T> inline bool SfpSame(const T& a, const T& b)
{
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof a) == 0;
}
// Copies at most size - 1 characters of text (stopping at its end) and
// terminates the field.
inline void SfpSetText(char* field, size_t size, const char* text)
{
    size_t n = 0;
    if (text != nullptr)
        while (n + 1 < size && text[n] != '\0')
            ++n;
    if (n > 0)
        std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}
template <size_t N> inline void SfpSetText(char (&field)[N], const char* text) { SfpSetText(field, N, text); }
