#pragma once
// MADI input: optical/coax select (MAP 48 bit 11) and lock (MAP 11 bit 4).
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"

class cFpgaMadi : public cFpgaReg, public cFpgaSingleton<cFpgaMadi>
{
public:
    cFpgaMadi();
    [[nodiscard]] int SelectOptical(bool optical);
    // Bit 4 of the source status (0 also when the read fails).
    int ReadLock();
    bool UpdateLockStatus();
    bool IsCoax() const { return mbCoax; }
    bool IsLocked() const { return mbLocked; }

    SITE_LOG_MEMBERS

private:
    bool mbCoax = true;
    bool mbLocked = false;
};
