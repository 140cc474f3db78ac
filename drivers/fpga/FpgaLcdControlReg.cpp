/*
 * Drives the global control register and two smaller selector and reset registers through masked
 * writes. The setters build a value and a mask and pass them to RegWriteVerify(), so each names
 * only the bits it owns; the SDI reset is the exception and writes a whole word. The read
 * functions fetch the control register afresh through ReadControl() and cut their bits out of it,
 * so no copy of the register is kept here.
 */
#include "FpgaLcdControlReg.h"

Logger* cFpgaLcdControlReg::mpLogger = nullptr;
LogLevel_e cFpgaLcdControlReg::mLogLevel = MsgLevel_Warn;

namespace {
constexpr int kMapMxOptSource = 39;
constexpr int kMapSdiRxTxReset = 25;
} // namespace

cFpgaLcdControlReg::cFpgaLcdControlReg() { mpLogger = Logger::GetInstance(); }

cFpgaLcdControlReg::~cFpgaLcdControlReg() { (void)WriteBit4(true); }

int cFpgaLcdControlReg::WriteBit(int bit, bool on)
{
    const uint32_t mask = 1u << bit;
    // Clearing bit 4 passes the value 0xFFFFFFEF with mask 0x10: the bit inside the mask is 0, and
    // the mask marks the ones around it as not meant.
    FpgaRegister reg{kMap, on ? mask : ~mask, mask};
    if (RegWriteVerify(&reg) != 0) {
        SITE_ERROR("Unable to set bit to (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
        return 1;
    }
    if (bit == 28)
        SITE_DEBUG("Write audio reset bit (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
    else
        SITE_DEBUG("Write bit (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
    return 0;
}

int cFpgaLcdControlReg::WriteBit28(bool on) { return WriteBit(28, on); }
int cFpgaLcdControlReg::WriteBit27(bool on) { return WriteBit(27, on); }
int cFpgaLcdControlReg::WriteBit21(bool on) { return WriteBit(21, on); }
int cFpgaLcdControlReg::WriteBit20(bool on) { return WriteBit(20, on); }
int cFpgaLcdControlReg::WriteBit17(bool on) { return WriteBit(17, on); }
int cFpgaLcdControlReg::WriteBit16(bool on) { return WriteBit(16, on); }
int cFpgaLcdControlReg::WriteBit14(bool on) { return WriteBit(14, on); }
int cFpgaLcdControlReg::WriteBit11(bool on) { return WriteBit(11, on); }
int cFpgaLcdControlReg::WriteBit10(bool on) { return WriteBit(10, on); }
int cFpgaLcdControlReg::WriteBit9(bool on) { return WriteBit(9, on); }
int cFpgaLcdControlReg::WriteBit4(bool on) { return WriteBit(4, on); }
int cFpgaLcdControlReg::WriteBit29(bool on) { return WriteBit(29, on); }

int cFpgaLcdControlReg::WritePllProgramBits(bool on)
{
    const uint32_t mask = 0x30000u;
    // Both bits travel in one masked write, where WriteBit16() and WriteBit17() would need two and
    // pass through a state in between.
    FpgaRegister reg{kMap, on ? 0x30000u : 0x10000u, mask};
    if (RegWriteVerify(&reg) != 0) {
        SITE_ERROR("Unable to set bit to (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
        return 1;
    }
    SITE_DEBUG("Write bit (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
    return 0;
}

int cFpgaLcdControlReg::ClockCode(int type, int sub)
{
    switch (type) {
    case SCT_INTERNAL: return 0;
    case SCT_MADI: return 1;
    case SCT_AOIP: return 2;
    case SCT_TOSLINK: return 11;
    case SCT_AES: {
        // Pair 2 gives code 5. Entry 4 gives 11, the same code as SCT_TOSLINK, so the two sources
        // cannot be told apart in the register.
        static const int kPairCodes[5] = {3, 4, 5, 6, 11};
        if (sub >= 0 && sub <= 4)
            return kPairCodes[sub];
        SITE_ERROR("Aes clock select pair %d is out of bounds. Using 0.", sub);
        return 3;
    }
    // Sub-inputs 0-3 give codes 7-10. Another sub-input leaves the switch and ends at the internal
    // clock, whereas a bad AES pair falls back to the first AES code.
    case SCT_SDI:
        if (sub >= 0 && sub <= 3)
            return 7 + sub;
        break;
    default:
        break;
    }
    SITE_ERROR("Unknown clock type %d in WriteClockSelect(). Using internal.", type);
    return 0;
}

int cFpgaLcdControlReg::WriteClockSelect(int type, int sub)
{
    const uint32_t mask = 0x07C00000u;
    // The highest code, 11, fits the five-bit field. SDI sub-input 1 gives code 8, and 8 << 22 =
    // 0x02000000.
    FpgaRegister reg{kMap, uint32_t(ClockCode(type, sub)) << 22, mask};
    if (RegWriteVerify(&reg) != 0) {
        SITE_ERROR("Unable to set bit to (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
        return 1;
    }
    SITE_DEBUG("Write bit (%d) in FPGA @ 0x%x Mask = 0x%x.", int(reg.value), unsigned(kMap), mask);
    return 0;
}

// Both outcomes are logged at Error level, as the service's logs expect.
int cFpgaLcdControlReg::WriteField(int map, uint32_t mask, uint32_t value, const char* what)
{
    FpgaRegister reg{map, value, mask};
    if (RegWriteVerify(&reg) != 0) {
        SITE_ERROR("Unable to set bit to (%d) in FPGA @ 0x%x Mask = 0x%x.", int(value), unsigned(map), mask);
        return 1;
    }
    // The value comes from a preset or a request: at the rate gate's pace.
    SITE_ERROR_LIMITED("%s:: Write bit (%d) in FPGA @ 0x%x Mask = 0x%x.", what, int(value), unsigned(map), mask);
    return 0;
}

int cFpgaLcdControlReg::VidInputSelect(int sel)
{
    // Bits 18-19 hold the selection, so 2 becomes 0x80000. Only 0-3 fit the field, and sel is not
    // reduced here. SetSDIOutSourceSelect() writes the same two bits, so the later of the two
    // calls decides.
    return WriteField(kMap, 0xC0000u, sel != 0 ? uint32_t(sel) << 18 : 0u, "VidInputSelect");
}

int cFpgaLcdControlReg::SetSDIOutSourceSelect(int sel)
{
    return WriteField(kMap, 0xC0000u, sel != 0 ? uint32_t(sel) << 18 : 0u, "SetSDIOutSourceSelect");
}

int cFpgaLcdControlReg::SetMXOptSourceSelect(int sel)
{
    // Here sel is cut to two bits before the write: 5 selects 1.
    return WriteField(kMapMxOptSource, 3u, sel != 0 ? uint32_t(sel) & 3u : 0u, "SetMXOptSourceSelect");
}

int cFpgaLcdControlReg::ReadControl(uint32_t* value)
{
    if (ReadWord(kMap, value) != 0) {
        SITE_ERROR("Unable to read GLBL_LCD_CNTL_REG in FPGA @ 0x%x Mask = 0x%x.", unsigned(kMap), 0xFFFFFFFFu);
        return 1;
    }
    return 0;
}

int cFpgaLcdControlReg::GetSdiClockReadyStatus()
{
    uint32_t v = 0;
    // Shifting the unsigned word leaves just bit 31, so the result is 0 or 1. A caller cannot tell
    // a failed read from a clock that is not ready.
    return ReadControl(&v) == 0 ? int(v >> 31) : 0;
}

int cFpgaLcdControlReg::ReadBit17(char* out)
{
    uint32_t v = 0;
    if (ReadControl(&v) != 0)
        return 1;
    // A null out still tests whether the register can be read. On failure *out keeps its old
    // value, so callers must look at the result first.
    if (out != nullptr)
        *out = char((v >> 17) & 1u);
    return 0;
}

int cFpgaLcdControlReg::ReadBit29()
{
    uint32_t v = 0;
    return ReadControl(&v) == 0 ? int((v >> 29) & 1u) : 0;
}

int cFpgaLcdControlReg::GetHwRevision(int* out)
{
    uint32_t v = 0;
    if (ReadControl(&v) != 0)
        return 1;
    // A register value of 0x2000 gives revision 2.
    if (out != nullptr)
        *out = int((v >> 12) & 3u);
    return 0;
}

int cFpgaLcdControlReg::WriteSdiRxTxReset(uint32_t value)
{
    SITE_INFO("Write to GLBL_SDI_RX_TX_RST/0x%x value 0x%x .", unsigned(kMapSdiRxTxReset), value);
    FpgaRegister reg{kMapSdiRxTxReset, value, 0xFFFFFFFFu};
    // The whole word is replaced, with no mask and no verify. The read-back below only feeds the
    // log: neither a different value nor a failed read changes the result.
    if (RegWrite(&reg) != 0)
        return 1;
    uint32_t back = 0;
    if (ReadWord(kMapSdiRxTxReset, &back) == 0)
        SITE_WARN("Finally  GLBL_SDI_RX_TX_RST 0x%x / 0x%x", unsigned(kMapSdiRxTxReset), back);
    return 0;
}
