#pragma once
// The menu information as the menu program's shell applies it: whether the
// passcode gate is on, whether locked pages are shown disabled instead of
// gated, the passcode, and the lock flag of each named page. Filled from the
// application server's "AppMenuInfo" by cMenuInfoParser::FillRecord.
//
// The passcode is a secret of the unit: it is never printed or logged.

#include <cstdint>

constexpr int kMenuInfoMaxPages = 50;
constexpr int kMenuInfoNameSize = 32;    // at most 31 characters
constexpr int kMenuInfoPasscodeSize = 5; // at most 4 characters

struct MenuInfoPage_s
{
    char Name[kMenuInfoNameSize]; // page name, e.g. "Network Settings"
    uint8_t isLocked;
};

struct MenuInfo_s
{
    uint8_t FpLocked;   // the passcode gate is on
    uint8_t FpDisabled; // locked pages are shown disabled instead of gated
    uint8_t AlwaysAsk;  // carried along; not used by the routing
    char Passcode[kMenuInfoPasscodeSize];
    int32_t Count; // entries in use, 0..kMenuInfoMaxPages
    MenuInfoPage_s Pages[kMenuInfoMaxPages];
};
