#pragma once
// GLBL_LCD_CNTL_REG (MAP 48), the global control register: single-bit
// controls, the audio clock selector, video input select, the revision bits;
// plus MAP 39 (option-card source) and MAP 25 (SDI RX/TX resets).
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"
#include "SettingsTypes.h"

class cFpgaLcdControlReg : public cFpgaReg, public cFpgaSingleton<cFpgaLcdControlReg>
{
public:
    static constexpr int kMap = 48;

    cFpgaLcdControlReg();
    // Sets bit 4 (also at exit).
    ~cFpgaLcdControlReg() override;

    // Each sets (true) or clears one bit of MAP 48; 0 or 1 (failure).
    [[nodiscard]] int WriteBit28(bool on);
    [[nodiscard]] int WriteBit27(bool on);
    [[nodiscard]] int WriteBit21(bool on);
    [[nodiscard]] int WriteBit20(bool on);
    [[nodiscard]] int WriteBit17(bool on);
    [[nodiscard]] int WriteBit16(bool on);
    [[nodiscard]] int WriteBit14(bool on);
    [[nodiscard]] int WriteBit11(bool on);
    [[nodiscard]] int WriteBit10(bool on);
    [[nodiscard]] int WriteBit9(bool on);
    [[nodiscard]] int WriteBit4(bool on);
    [[nodiscard]] int WriteBit29(bool on);
    // Bits 16-17: true writes both 1, false bit 16 = 1 and bit 17 = 0.
    [[nodiscard]] int WritePllProgramBits(bool on);
    // Clock code in bits 22-26 from a SystemClockType_e value and its sub-input.
    [[nodiscard]] int WriteClockSelect(int type, int sub);
    [[nodiscard]] int VidInputSelect(int sel);
    [[nodiscard]] int SetSDIOutSourceSelect(int sel);
    [[nodiscard]] int SetMXOptSourceSelect(int sel);
    // Bit 31 (0 when the read fails).
    int GetSdiClockReadyStatus();
    [[nodiscard]] int ReadBit17(char* out);
    [[nodiscard]] int ReadBit29();
    // Bits 12-13 (board hardware revision 0-3).
    [[nodiscard]] int GetHwRevision(int* out);
    [[nodiscard]] int WriteSdiRxTxReset(uint32_t value);

    // The clock code a source gives (bits 22-26); logs and falls back as the
    // register does.
    int ClockCode(int type, int sub);

    SITE_LOG_MEMBERS

private:
    [[nodiscard]] int WriteBit(int bit, bool on);
    [[nodiscard]] int WriteField(int map, uint32_t mask, uint32_t value, const char* what);
    [[nodiscard]] int ReadControl(uint32_t* value);
};
