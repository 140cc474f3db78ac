#pragma once
// The input the unit's audio clock follows: a preset's "SystemClockSource"
// or the stand-alone "AppSysAudioClockRef" document.

#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <string>

class cSystemClockSource
{
public:
    cSystemClockSource();

    SystemClockType_e GetSysClockType() const { return mSysClockType; }
    void SetSysClockType(SystemClockType_e type) { mSysClockType = type; }
    SysIOConnectorType_e GetSysClockConnectorType() const { return mSysClockConnectorType; }
    void SetSysClockConnectorType(SysIOConnectorType_e type) { mSysClockConnectorType = type; }
    int GetSysClockSlot() const { return miSysClockSlot; }
    void SetSysClockSlot(int slot) { miSysClockSlot = slot; }
    int GetSysClockCage() const { return miSysClockCage; }
    void SetSysClockCage(int cage) { miSysClockCage = cage; }
    int GetSysClockInputNo() const { return miSysClockInputNo; }
    void SetSysClockInputNo(int input) { miSysClockInputNo = input; }
    int GetSysClockPair() const { return miSysClockPair; }
    void SetSysClockPair(int pair) { miSysClockPair = pair; }
    // The count of the last stand-alone clock document; -1 when it had none.
    int GetCount() const { return miCount; }
    void SetCount(int count) { miCount = count; }
    const char* GetSysClockTypeStr() const { return msSysClockType.c_str(); }
    void SetSysClockTypeStr(const std::string& text) { msSysClockType = text; }
    const char* GetSysClockConnectorTypeStr() const { return msSysClockConnectorType.c_str(); }
    void SetSysClockConnectorTypeStr(const std::string& text) { msSysClockConnectorType = text; }

    // The preset's clock object; false when value is not an object.
    bool ParseSysClock(const rapidjson::Value& value);
    // A stand-alone clock document, applied over the current values (absent
    // keys keep them); false, with nothing changed, when text is null, not
    // JSON or not an object.
    bool ParseSysClock(const char* text);
    // Why a stand-alone clock document names no input of the unit, so that
    // a program refuses it before acting on it; null when it may be taken.
    // Refused: a JSON object holding none of the clock's keys with its type
    // (it would change nothing but the count), a "Type" text holding none of
    // the clock's type words (the converter would take it as the internal
    // clock), a "Cage" outside 0..kSourceCages. Text that is no JSON object
    // gives null: ParseSysClock's failure is for it.
    static const char* RefusalOf(const char* text);
    // Type, connector, numbers and type text back to their defaults, count
    // -1; the connector text stays.
    void ResetSysClock();

    // Substring search in a fixed order; null and unrecognised texts give
    // SCT_INTERNAL.
    static SystemClockType_e ConvertToSysClockTypeFromString(const char* text);

private:
    void ApplyClockKeys(const rapidjson::Value& obj);

    SystemClockType_e mSysClockType;
    SysIOConnectorType_e mSysClockConnectorType;
    int miSysClockSlot;
    int miSysClockCage;
    int miSysClockInputNo;
    int miSysClockPair;
    int miCount;
    std::string msSysClockType;
    std::string msSysClockConnectorType;
};
