/*
 * Reads the HDR flag register and reduces one crosspoint's four flag bits to a single status
 * value. GetHdrTypeForInput() first asks the crosspoint switch for the input's index, then hands
 * it to GetHdrType().
 */
#include "FpgaHdr.h"

#include "FpgaCrossPointSwitch.h"
#include "MqSignalStatus.h"

Logger* cFpgaHdr::mpLogger = nullptr;
LogLevel_e cFpgaHdr::mLogLevel = MsgLevel_Warn;

namespace {
constexpr int kMapHdr = 104;
}

cFpgaHdr::cFpgaHdr()
{
    mpLogger = Logger::GetInstance();
    cFpgaCrossPointSwitch::GetInstance();
}

int cFpgaHdr::GetHdrType(int* last, int xp)
{
    uint32_t v = 0;
    if (ReadWord(kMapHdr, &v) != 0) {
        SITE_ERROR("Unable to read GLBL_HDR_DETECT in FPGA @ 0x%x Mask = 0x%x.", unsigned(kMapHdr), 0xFFFFFFFFu);
        // A failed read counts as no flags set: the result is kHdrStatusNone and *last moves to 0.
        v = 0;
    }
    if (last != nullptr && int(v) != *last) {
        SITE_CRITICAL("HDR register value = 0x%0x ", v);
        *last = int(v);
    }
    auto bit = [&](int b) { return ((v >> b) & 1u) != 0; };
    const bool second = xp == 1;
    // The order of the tests ranks the formats: with bits 8 and 9 both set (0x300), crosspoint 0
    // reports HDR10+, not HDR10.
    if (bit(second ? 13 : 9))
        return mqsignal::kHdrStatusHdr10Plus;
    if (bit(second ? 14 : 10))
        return mqsignal::kHdrStatusDolbyVision;
    if (bit(second ? 12 : 8))
        return mqsignal::kHdrStatusHdr10;
    if (bit(second ? 1 : 0))
        return mqsignal::kHdrStatusHlg;
    return mqsignal::kHdrStatusNone;
}

int cFpgaHdr::GetHdrTypeForInput(int* last, int slot, int connectorType, int cage, int inputNo)
{
    cFpgaCrossPointSwitch* xp = cFpgaCrossPointSwitch::GetInstance();
    return GetHdrType(last, xp != nullptr ? xp->GetIndex(slot, connectorType, cage, inputNo) : -1);
}
