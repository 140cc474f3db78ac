#pragma once
// PTP settings of one SFP: the "PTP" object of a preset's flow configuration
// and the "AppSfpPTPSettings" request.

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

class cEmsetSfpPTPSettings
{
public:
    cEmsetSfpPTPSettings() { ResetSfpPTPSettings(); }

    int GetCount() const { return miCount; }
    void SetCount(int count) { miCount = count; }
    // Counted from 1, as sent.
    int GetSfpCageNo() const { return miSfpCageNo; }
    void SetSfpCageNo(int cage) { miSfpCageNo = cage; }
    int GetDomainNumber() const { return miDomainNumber; }
    void SetDomainNumber(int domain) { miDomainNumber = domain; }
    int GetDSCP() const { return miDSCP; }
    void SetDSCP(int dscp) { miDSCP = dscp; }
    int GetVlanID() const { return miVlanID; }
    void SetVlanID(int id) { miVlanID = id; }
    uint64_t GetRequestTS() const { return mllRequestTS; }
    void SetRequestTS(uint64_t ts) { mllRequestTS = ts; }
    const char* GetPTPMode() const { return msPTPMode.c_str(); }
    void SetPTPMode(const std::string& text) { msPTPMode = text; }
    const char* GetPTPMaster() const { return msPTPMaster.c_str(); }
    void SetPTPMaster(const std::string& text) { msPTPMaster = text; }
    const char* GetGMID() const { return msGMID.c_str(); }
    void SetGMID(const std::string& text) { msGMID = text; }

    // Resets, then applies the keys. False (nothing changed) when value is
    // not an object.
    bool ParseSfpPTPSettings(const rapidjson::Value& value);
    // The "AppSfpPTPSettings" request; false (nothing changed) for a null
    // text, broken JSON or a root that is not an object.
    bool ParseSfpPTPSettings(const char* text);
    void ResetSfpPTPSettings();
    void PrintSfpPTPSettings() const;

    // Reads "RequestTS" as a non-negative 64-bit integer. A value of another
    // type is not stored and writes the "::IsInt" diagnostic line on
    // standard output. Shared by the SFP request records.
    static bool ReadRequestTS(const rapidjson::Value& obj, uint64_t& out);

private:
    int32_t miCount;
    int32_t miSfpCageNo;
    int32_t miDomainNumber;
    int32_t miDSCP;
    int32_t miVlanID;
    uint64_t mllRequestTS;
    std::string msPTPMode;
    std::string msPTPMaster;
    std::string msGMID;
};
