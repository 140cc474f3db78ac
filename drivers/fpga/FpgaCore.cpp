#include "FpgaCore.h"

#include "FpgaReg.h"
#include "Plat.h"

#include <cstdlib>

Logger* cFpgaCore::mpLogger = nullptr;
LogLevel_e cFpgaCore::mLogLevel = MsgLevel_Warn;
cFpgaCore* cFpgaCore::mpInstance = nullptr;

namespace {
constexpr int kMapCoreReset = 5;
}

cFpgaCore::cFpgaCore() { mpLogger = Logger::GetInstance(); }

cFpgaCore* cFpgaCore::GetInstance()
{
    if (mpInstance == nullptr) {
        static bool registered = false;
        mpInstance = new cFpgaCore();
        if (!registered) {
            registered = true;
            std::atexit(DeleteInstance);
        }
    }
    return mpInstance;
}

void cFpgaCore::DeleteInstance()
{
    if (cFpgaReg::mpCore == mpInstance)
        cFpgaReg::mpCore = nullptr;
    delete mpInstance;
    mpInstance = nullptr;
}

int cFpgaCore::WriteResetBit(uint32_t bit, bool on, bool rx)
{
    FpgaRegister reg{kMapCoreReset, 0, 0xFFFFFFFFu};
    if (Read(&reg) != 0) {
        if (rx)
            SITE_ERROR("Unable to get read RX bit.\\n");
        else
            SITE_ERROR("Unable to get read TX bit.\\n");
        return 1;
    }
    if (rx)
        SITE_WARN("RX 0x%x / 0x%x", reg.value, reg.mask);
    else
        SITE_WARN("TX 0x%x / 0x%x", reg.value, reg.mask);
    reg.value = on ? (reg.value | bit) : (reg.value & ~bit);
    if (WriteReg(&reg) != 0)
        return 1;
    FpgaRegister back{kMapCoreReset, 0, 0xFFFFFFFFu};
    if (Read(&back) == 0) {
        if (rx)
            SITE_WARN("Finally  RX 0x%x / 0x%x", back.value, back.mask);
        else
            SITE_WARN("Finally  TX 0x%x / 0x%x", back.value, back.mask);
    }
    return 0;
}

int cFpgaCore::WriteRxBit31(bool on) { return WriteResetBit(1u << 31, on, true); }
int cFpgaCore::WriteRxBit24(bool on) { return WriteResetBit(1u << 24, on, true); }
int cFpgaCore::WriteTxBit16(bool on) { return WriteResetBit(1u << 16, on, false); }
int cFpgaCore::WriteTxBit30(bool on) { return WriteResetBit(1u << 30, on, false); }

int cFpgaCore::ResetSequence()
{
    int rc = WriteRxBit31(false);
    plat::SleepMs(3);
    rc |= WriteRxBit24(false);
    plat::SleepMs(3000);
    rc |= WriteTxBit16(false);
    rc |= WriteTxBit30(false);
    plat::SleepMs(300);
    return rc;
}
