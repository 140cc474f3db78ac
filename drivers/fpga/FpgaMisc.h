#pragma once
// The logic's miscellaneous registers: version, encoders, interrupt counts,
// SFP detect, PWM, delays, preamble statistics, analogue input gain and the
// global source status.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaMisc : public cFpgaReg, public cFpgaSingleton<cFpgaMisc>
{
public:
    cFpgaMisc();
    [[nodiscard]] int GetFpgaVersion(int* out);
    // Position of encoder n (n mod 4), sign-extended; 0 on failure.
    int ReadEncoder(int n);
    // The same with its result: 0 and the position in out, or 1 (logged,
    // out untouched) when the read failed.
    [[nodiscard]] int ReadEncoderPosition(int n, int* out);
    // Returns the word read (0 on failure, outputs untouched).
    uint32_t ReadEncoderCounts(int n, uint16_t* low, int* high);
    [[nodiscard]] int ReadGpioIrqCount(int sel, int* out);
    [[nodiscard]] int ReadHdmiIrqCount(int* out);
    [[nodiscard]] int ReadSfpModDetect(char* present);
    [[nodiscard]] int WritePwm(int which, uint32_t value);
    [[nodiscard]] int ReadPwm(int which, int* out);
    [[nodiscard]] int WriteSpeakerDelay(int value);
    [[nodiscard]] int WriteChannelDelays(const int values[4]);
    [[nodiscard]] int WritePreambleStatsPair(int map, int pair);
    [[nodiscard]] int ReadPreambleStats(int map, uint32_t* out);
    [[nodiscard]] int WriteAdcGainAdj(const int8_t* dB);
    [[nodiscard]] int ReadGlblSrcStatus(int* out);

    SITE_LOG_MEMBERS
};
