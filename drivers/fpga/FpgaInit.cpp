/*
 * Runs the start-up sequence of the logic through the shared register objects. All of the objects
 * are fetched first, so they exist before the first register write. The writes then run in a fixed
 * order: bit 21 is cleared, the core is reset, and the remaining control bits, the meters and the
 * scaler follow. A failing step does not stop the later ones; failures are collected in rc.
 */
#include "FpgaInit.h"

#include "FpgaCore.h"
#include "FpgaDolbyDetect.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMadi.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaMisc.h"
#include "FpgaScalerRstReg.h"
#include "Logger.h"
#include "OutputMixerSet.h"

int FpgaInit()
{
    Logger* logger = Logger::GetInstance();
    cFpgaCore* core = cFpgaCore::GetInstance();
    cFpgaMeters* meters = cFpgaMeters::GetInstance();
    cFpgaMatrix::GetInstance();
    cFpgaMisc* misc = cFpgaMisc::GetInstance();
    cFpgaMadi::GetInstance();
    cFpgaLcdControlReg* control = cFpgaLcdControlReg::GetInstance();
    cFpgaScalerRstReg* scaler = cFpgaScalerRstReg::GetInstance();
    cOutputMixerSet::GetInstance();
    cFpgaDolbyDetect::GetInstance();

    int rc = control != nullptr ? control->WriteBit21(false) : 1;
    if (core != nullptr)
        core->Reset();
    if (control != nullptr) {
        rc |= control->WriteBit20(false);
        rc |= control->WriteClockSelect(SCT_INTERNAL, 0);
        rc |= control->WriteBit4(true);
        rc |= control->WriteBit9(false);
    } else {
        rc |= 1;
    }
    if (meters != nullptr)
        meters->Init();
    else
        rc |= 1;
    rc |= scaler != nullptr ? scaler->Reset() : 1;
    // The log shows 0xffffffff when there is no misc object to ask; the version never affects the
    // result.
    int version = int(0xFFFFFFFFu);
    if (misc != nullptr)
        (void)misc->GetFpgaVersion(&version);
    if (logger != nullptr)
        logger->Info("%s|%u|\"FPGA Version :: 0x%lx .\\n\"", __FILE_NAME__, unsigned(__LINE__),
                     static_cast<unsigned long>(uint32_t(version)));
    return rc;
}
