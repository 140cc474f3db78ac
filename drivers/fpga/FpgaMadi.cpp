/*
 * Switches the MADI input between optical and coax through the shared control register, and reads
 * its lock bit from the status register.
 */
#include "FpgaMadi.h"

#include "FpgaLcdControlReg.h"

Logger* cFpgaMadi::mpLogger = nullptr;
LogLevel_e cFpgaMadi::mLogLevel = MsgLevel_Debug;

cFpgaMadi::cFpgaMadi() { mpLogger = Logger::GetInstance(); }

int cFpgaMadi::SelectOptical(bool optical)
{
    cFpgaLcdControlReg* control = cFpgaLcdControlReg::GetInstance();
    int rc = control != nullptr ? control->WriteBit11(optical) : 1;
    // IsCoax() reports the last position requested, whatever the write returned.
    mbCoax = !optical;
    if (optical)
        SITE_WARN("Optical written.");
    else
        SITE_WARN("Coax written.");
    return rc;
}

int cFpgaMadi::ReadLock()
{
    FpgaRegister reg{11, 0, 0x10u};
    if (RegRead(&reg) != 0) {
        SITE_ERROR("Could not read global status register. MADI will always be unlocked.");
        return 0;
    }
    return int((reg.value >> 4) & 1u);
}

bool cFpgaMadi::UpdateLockStatus()
{
    // IsLocked() returns this stored value, so it is only as fresh as the last call here.
    mbLocked = ReadLock() != 0;
    return mbLocked;
}
