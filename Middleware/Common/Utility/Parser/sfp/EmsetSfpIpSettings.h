#pragma once
// The "AppSfpIpSettings" request: IPv4 address, netmask and gateway of one
// SFP, and the fixed-size record handed to the SFP manager.

#include <cstdint>
#include <string>

// IPv4 settings of one SFP: zero-terminated dotted-decimal texts.
struct IpSet_s
{
    char IpAddress[16];
    char Netmask[16];
    char Gateway[16];
    char Dns[16];
    bool IsDHCP;
};
static_assert(sizeof(IpSet_s) == 65, "IpSet_s is a 65-byte record");

class cEmsetSfpIpSettings
{
public:
    cEmsetSfpIpSettings() { ResetSfpIpSettings(); }

    const char* GetIP() const { return msIP.c_str(); }
    void SetIP(const std::string& ip) { msIP = ip; }
    const char* GetGateway() const { return msGateway.c_str(); }
    void SetGateway(const std::string& ip) { msGateway = ip; }
    const char* GetNetmask() const { return msNetmask.c_str(); }
    void SetNetmask(const std::string& mask) { msNetmask = mask; }
    int GetCount() const { return miCount; }
    void SetCount(int count) { miCount = count; }
    // Counted from 1, as sent.
    int GetSfpCageNo() const { return miSfpCageNo; }
    void SetSfpCageNo(int cage) { miSfpCageNo = cage; }
    uint64_t GetRequestTS() const { return mllRequestTS; }
    void SetRequestTS(uint64_t ts) { mllRequestTS = ts; }
    // The addresses cut to 15 characters; Dns and IsDHCP are never filled.
    const IpSet_s& GetIpSetInfo() const { return mIpConfig; }

    // Resets, then applies the request. False (previous request kept) for a
    // null text, broken JSON or a root that is not an object.
    bool ParseSfpIpSettings(const char* text);
    void ResetSfpIpSettings();

private:
    int32_t miCount;
    int32_t miSfpCageNo;
    uint64_t mllRequestTS;
    std::string msIP;
    std::string msGateway;
    std::string msNetmask;
    IpSet_s mIpConfig;
};
