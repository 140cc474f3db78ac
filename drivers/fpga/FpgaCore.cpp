/*
 * Holds the open register device behind cSingleton and switches single bits of the reset register.
 * The four bit writers share WriteResetBit, and ResetSequence calls them in a fixed order with a
 * wait after each stage.
 */
#include "FpgaCore.h"

#include "Plat.h"
#include "Singleton.h"

Logger* cFpgaCore::mpLogger = nullptr;
LogLevel_e cFpgaCore::mLogLevel = MsgLevel_Warn;

namespace {
constexpr int kMapCoreReset = 5;
}

cFpgaCore::cFpgaCore() { mpLogger = Logger::GetInstance(); }

cFpgaCore* cFpgaCore::GetInstance() { return cSingleton<cFpgaCore>::Get(); }

cFpgaCore* cFpgaCore::Existing() { return cSingleton<cFpgaCore>::Existing(); }

void cFpgaCore::DeleteInstance() { cSingleton<cFpgaCore>::Delete(); }

// Reads the whole register, changes one bit and writes the word back. The rx flag only picks the
// log text; it has no effect on which bit is written.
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
    // The write covers all 32 bits, so the other bits must come from the read above: clearing bit
    // 24 of 0x81000000 writes 0x80000000.
    reg.value = on ? (reg.value | bit) : (reg.value & ~bit);
    if (WriteReg(&reg) != 0)
        return 1;
    // This second read only feeds the log. Its failure or an unexpected value does not change the
    // result.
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

void cFpgaCore::ResetSequence()
{
    // The register device logs a failed access; the waits are the logic's
    // settling times and are kept whatever a write did. A program told to
    // stop leaves the sequence at its wait: its next start runs it whole.
    (void)WriteRxBit31(false);
    if (!plat::SleepMsUnlessStopped(3))
        return;
    (void)WriteRxBit24(false);
    if (!plat::SleepMsUnlessStopped(3000))
        return;
    (void)WriteTxBit16(false);
    (void)WriteTxBit30(false);
    (void)plat::SleepMsUnlessStopped(300);
}
