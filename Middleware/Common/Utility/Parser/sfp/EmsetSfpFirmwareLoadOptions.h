#pragma once
// The "AppSfpLoadFirmWare" request: which firmware element one SFP loads.

#include <cstdint>

class cEmsetSfpFirmwareLoadOptions
{
public:
    cEmsetSfpFirmwareLoadOptions() { ResetSfpFirmwareLoadOptions(); }

    int GetCount() const { return miCount; }
    void SetCount(int count) { miCount = count; }
    // Counted from 1, as sent.
    int GetSfpCageNo() const { return miSfpCageNo; }
    void SetSfpCageNo(int cage) { miSfpCageNo = cage; }
    int GetElementId() const { return miElementId; }
    void SetElementId(int id) { miElementId = id; }
    bool GetMakeDefault() const { return mbMakeDefault; }
    void SetMakeDefault(bool makeDefault) { mbMakeDefault = makeDefault; }
    uint64_t GetRequestTS() const { return mllRequestTS; }
    void SetRequestTS(uint64_t ts) { mllRequestTS = ts; }

    // Resets, then applies the request. False (previous request kept) for a
    // null text, broken JSON or a root that is not an object.
    bool ParseSfpFirmwareLoadOptions(const char* text);
    void ResetSfpFirmwareLoadOptions();

private:
    int32_t miCount;
    int32_t miSfpCageNo;
    int32_t miElementId;
    bool mbMakeDefault;
    uint64_t mllRequestTS;
};
