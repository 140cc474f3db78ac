/*
 * Reads SDI status, lock and input words through the register base class and sets the audio
 * multiplexer. No state is kept here between calls apart from the logger, and the
 * receiver/transmitter reset is handed on to cFpgaLcdControlReg.
 */
#include "FpgaSdi.h"

#include "FpgaLcdControlReg.h"

Logger* cFpgaSdi::mpLogger = nullptr;
LogLevel_e cFpgaSdi::mLogLevel = MsgLevel_Debug;

namespace {
constexpr int kMapAudioMux = 38;
}

cFpgaSdi::cFpgaSdi() { mpLogger = Logger::GetInstance(); }

FpgaSuccess_e cFpgaSdi::ReadSdiStatus(uint32_t n, int* out)
{
    // Cleared before the checks so that a refused or failed read leaves 0 behind, not a stale
    // value.
    if (out != nullptr)
        *out = 0;
    if (n > 3)
        return FpgaSuccess_Failed;
    uint32_t v = 0;
    if (ReadWord(50 + int(n), &v) != 0) {
        SITE_CRITICAL("Failed to read sdi status ");
        return FpgaSuccess_Failed;
    }
    if (out != nullptr)
        *out = int(v);
    return FpgaSuccess_Ok;
}

int cFpgaSdi::IsSdiLocked(uint32_t n)
{
    if (n > 3)
        return 0;
    FpgaRegister reg{11, 0, 0xF00u};
    if (RegRead(&reg) != 0) {
        SITE_CRITICAL("Failed to read SDI Locked status ");
        return 0;
    }
    // Input 0 sits at bit 8, so n = 2 tests bit 10.
    return (reg.value >> (8 + n)) & 1u;
}

FpgaSuccess_e cFpgaSdi::ReadSdiInputWord(int group, uint32_t n, uint32_t* out)
{
    // Computed in 64 bits so that a large group or n cannot wrap into the accepted range. Group 1
    // with n = 2 gives 118; the check applies to the sum, not to n alone.
    const int64_t map = 112 + 4 * int64_t(group) + int64_t(n);
    if (map < 112 || map > 131)
        return FpgaSuccess_Failed;
    uint32_t v = 0;
    if (ReadWord(int(map), &v) != 0)
        return FpgaSuccess_Failed;
    if (out != nullptr)
        *out = v & 0xFFFu;
    return FpgaSuccess_Ok;
}

int cFpgaSdi::GetSdiFormat(uint32_t* out)
{
    if (out != nullptr)
        *out = 0xFFFFFFFFu;
    return 0;
}

int cFpgaSdi::GetSdiExtra(int, void** out)
{
    if (out != nullptr)
        *out = nullptr;
    return 0;
}

int cFpgaSdi::WriteSdiAudioMux(int type)
{
    const uint32_t value = type == 1 ? 11u : type == 2 ? 3u : 0u;
    SITE_INFO("Write to FPGA_SDI_AUDIO_MUX/0x%x value 0x%x .", unsigned(kMapAudioMux), value);
    FpgaRegister reg{kMapAudioMux, value, 0xFu};
    int rc = RegWrite(&reg);
    FpgaRegister back{kMapAudioMux, 0, 0xFu};
    // The read-back serves only the log: neither its failure nor a differing value changes the
    // returned result.
    if (RegRead(&back) == 0)
        SITE_WARN_LIMITED("Finally  FPGA_SDI_AUDIO_MUX 0x%x / 0x%x", unsigned(kMapAudioMux), back.value);
    return rc;
}

int cFpgaSdi::WriteSdiRxTxReset(uint32_t value)
{
    cFpgaLcdControlReg* control = cFpgaLcdControlReg::GetInstance();
    return control != nullptr ? control->WriteSdiRxTxReset(value) : 1;
}
