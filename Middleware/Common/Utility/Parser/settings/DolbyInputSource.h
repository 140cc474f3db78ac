#pragma once
// The input that feeds the Dolby decoder (a preset's "DolbyInputSource").
// A preset reset leaves it alone, so it survives presets that omit it.

#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <string>

class cDolbyInputSource
{
public:
    cDolbyInputSource() = default;

    SysInputType_e GetDolbyInputType() const { return mDolbyInputType; }
    void SetDolbyInputType(SysInputType_e type) { mDolbyInputType = type; }
    SysIOConnectorType_e GetDolbyConnectorType() const { return mDolbyConnectorType; }
    void SetDolbyConnectorType(SysIOConnectorType_e type) { mDolbyConnectorType = type; }
    int GetDolbySlot() const { return miDolbySlot; }
    void SetDolbySlot(int slot) { miDolbySlot = slot; }
    int GetDolbyCage() const { return miDolbyCage; }
    void SetDolbyCage(int cage) { miDolbyCage = cage; }
    int GetDolbyInputNo() const { return miDolbyInputNo; }
    void SetDolbyInputNo(int input) { miDolbyInputNo = input; }
    int GetDolbyPair() const { return miDolbyPair; }
    void SetDolbyPair(int pair) { miDolbyPair = pair; }
    const char* GetInputDolbyTypeStr() const { return msInputDolbyType.c_str(); }
    void SetInputDolbyTypeStr(const std::string& text) { msInputDolbyType = text; }
    const char* GetDolbyConnectorTypeStr() const { return msDolbyConnectorType.c_str(); }
    void SetDolbyConnectorTypeStr(const std::string& text) { msDolbyConnectorType = text; }

    // False when value is not an object; absent keys keep their values.
    bool ParseDolby(const rapidjson::Value& value);

private:
    SysInputType_e mDolbyInputType = SIT_NONE;
    SysIOConnectorType_e mDolbyConnectorType = SIOCT_NONE;
    int miDolbySlot = 0;
    int miDolbyCage = 0;
    int miDolbyInputNo = 0;
    int miDolbyPair = 0;
    std::string msInputDolbyType;
    std::string msDolbyConnectorType;
};
