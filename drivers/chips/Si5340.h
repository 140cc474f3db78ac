#pragma once
// Supervision of the Si5340 clock generator of the SDI video clocks: its
// active-low loss-of-lock line ("Si5340LOLn", sysfs GPIO 874 + 4) and the
// programming bits of the logic's control register (bit 16 program request,
// bit 17 configuration select, bit 31 SDI clocks ready). The hardware
// manager's start-up toggles the configuration until the line reads high.
// Process-wide singleton.

#include "LogSite.h"

#include <memory>

class cGpio;
class cFpgaLcdControlReg;
template <class T> class cSingleton;

class cSi5340
{
public:
    // Null (and no instance kept) when the line or the register object is
    // missing.
    static cSi5340* GetInstance();
    static cSi5340* Existing();
    static void DeleteInstance();
    ~cSi5340();
    cSi5340(const cSi5340&) = delete;
    cSi5340& operator=(const cSi5340&) = delete;

    // notReady = true and result 0 while the SDI clocks are not ready;
    // otherwise the line's level: 1 locked, 0 not locked (also when the line
    // cannot be read).
    int GetLolStatus(bool* notReady);
    // Starts programming configuration select. Refused (1) while the SDI
    // clocks are not ready, except on the first call of the process.
    [[nodiscard]] int ReprogramPll(bool select);
    [[nodiscard]] int EndPllReprogram();
    // The configuration select bit as read back; 0 on success.
    [[nodiscard]] int GetPllStatus(char* select);
    // The line's level without the readiness test (1 high).
    int IsLolPinHigh();

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cSi5340>;
    cSi5340();

    std::unique_ptr<cGpio> mpLolLine;
    cFpgaLcdControlReg* mpControl = nullptr; // process-wide, older than this object
    bool mbError = false;
    // The first reprogramming of the instance's life is not refused.
    bool mbFirstUse = true;
};
