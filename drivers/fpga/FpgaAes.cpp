/*
 * Reads the masked AES status bits and turns the register call's 0 for success into
 * FpgaSuccess_Ok, which is 1.
 */
#include "FpgaAes.h"

Logger* cFpgaAes::mpLogger = nullptr;
LogLevel_e cFpgaAes::mLogLevel = MsgLevel_Debug;

cFpgaAes::cFpgaAes() { mpLogger = Logger::GetInstance(); }

FpgaSuccess_e cFpgaAes::GetStatus(int* out)
{
    FpgaRegister reg{11, 0, 0x2000Fu};
    const bool ok = RegRead(&reg) == 0;
    if (!ok)
        SITE_CRITICAL("Failed to read AES status ");
    if (out != nullptr)
        *out = ok ? int(reg.value) : 0;
    return ok ? FpgaSuccess_Ok : FpgaSuccess_Failed;
}
