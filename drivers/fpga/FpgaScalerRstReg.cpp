/*
 * Writes the eleven reset words in order to one register with a full mask and ORs the results into
 * one code. The log line names the last word, 0x3FE, whichever write failed.
 */
#include "FpgaScalerRstReg.h"

Logger* cFpgaScalerRstReg::mpLogger = nullptr;
LogLevel_e cFpgaScalerRstReg::mLogLevel = MsgLevel_Warn;

constexpr uint32_t cFpgaScalerRstReg::kSequence[11];

cFpgaScalerRstReg::cFpgaScalerRstReg() { mpLogger = Logger::GetInstance(); }

int cFpgaScalerRstReg::Reset()
{
    int rc = 0;
    for (uint32_t word : kSequence) {
        FpgaRegister reg{7, word, 0xFFFFFFFFu};
        rc |= RegWrite(&reg);
    }
    const uint32_t last = kSequence[10];
    if (rc != 0)
        SITE_ERROR("Unable to set bit to (%d) in FPGA @ 0x%x Mask = 0x%x.\\n", int(last), 7u, 0xFFFFFFFFu);
    else
        SITE_DEBUG("Write audio reset bit (%d) in FPGA @ 0x%x Mask = 0x%x.\\n", int(last), 7u, 0xFFFFFFFFu);
    return rc;
}
