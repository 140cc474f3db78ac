#pragma once
// Records the application-server subscriber hands to the menu pages besides
// the unit and tone settings: the output reference levels, the analogue
// output configuration, the application settings and the hardware
// information. Texts are always terminated.

#include <cstdint>

struct AnalogReference_s
{
    int32_t Analog;  // analogue reference level choice
    int32_t Digital; // digital reference level choice
    uint8_t OriginFromFp;
};

struct OutputConfig_s
{
    int32_t DB25Mode; // 0 Prefade, 1 Postfade, 2 AlwaysMute
    int32_t XLRMode;
    uint8_t OriginFromFp;
};

struct AppSettings_s
{
    uint8_t MenuOnVideo;
    uint8_t EnableLogUSB;
    uint8_t OriginFromFp;
};

struct HardwareInfo_s
{
    char SerialNumber[32];
    char ManagementMac[32];
    int32_t BootId; // unit mode: 1 valid, 2 fail safe, 3 debug
    char Qpn[16];   // part number of the option card
};
