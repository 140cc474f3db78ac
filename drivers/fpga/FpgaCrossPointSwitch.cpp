/*
 * Maps an SDI input, given by connector type and cage, to a crosspoint number that depends on
 * HwRevision, and remembers a primary, a secondary and a selected one. On revision 1 SetPrimary
 * and SetSecondary store crosspoint numbers, and GetIndex then tells which of the two slots holds
 * an input, so an input must be set before GetIndex can find it. These selections are state in
 * this object only; ConfigureSpi0 is the one method here that accesses a register.
 */
#include "FpgaCrossPointSwitch.h"

#include "Singleton.h"

Logger* cFpgaCrossPointSwitch::mpLogger = nullptr;
LogLevel_e cFpgaCrossPointSwitch::mLogLevel = MsgLevel_Debug;

namespace {
constexpr int kMapSpi0 = 47;

// The hardware revision's storage: -1 when it is created.
struct HwRevision_t {
    int32_t revision = -1;
};
} // namespace

int32_t& HwRevision() { return cStaticState<HwRevision_t>::Get()->revision; }

cFpgaCrossPointSwitch::cFpgaCrossPointSwitch() { mpLogger = Logger::GetInstance(); }

void cFpgaCrossPointSwitch::LogInvalid(int slot, int connectorType, int cage, int inputNo)
{
    // The input comes from a preset, as often as a peer sends one.
    SITE_LOG_LIMITED(MsgLevel_Critical, Critical, "Invalid Index for Slot(%d) ConnectorType(%d) Cage(%d) InputNo(%d)",
                     slot, connectorType, cage, inputNo);
}

int cFpgaCrossPointSwitch::GetXpIndexRev0(int slot, int connectorType, int cage, int inputNo)
{
    // Both tables are indexed by cage - 1: BNC cage 3 gives 3 and SFP cage 1 gives 2. SFP cages 2
    // and 3 share crosspoint 3 with BNC cage 3.
    static const int kBncCages[3] = {0, 1, 3};
    static const int kSfpCages[3] = {2, 3, 3};
    const int* table;
    if (connectorType == SIOCT_BNC)
        table = kBncCages;
    else if (connectorType == SIOCT_SFP || connectorType == SIOCT_OPTICAL)
        table = kSfpCages;
    else {
        LogInvalid(slot, connectorType, cage, inputNo);
        return -1;
    }
    // A cage outside 1-3 gives -1 without a log entry, unlike an unknown connector type.
    return cage >= 1 && cage <= 3 ? table[cage - 1] : -1;
}

int cFpgaCrossPointSwitch::GetXpIndexRev1(int slot, int connectorType, int cage, int inputNo)
{
    // BNC cages count down: cage 1 is crosspoint 3 and cage 2 is crosspoint 2, which GetXpName
    // calls SDI-1 and SDI-2.
    if (connectorType == SIOCT_BNC)
        return cage == 1 ? 3 : cage == 2 ? 2 : -1;
    if (connectorType == SIOCT_SFP || connectorType == SIOCT_OPTICAL)
        return cage == 1 ? 1 : -1;
    LogInvalid(slot, connectorType, cage, inputNo);
    return -1;
}

int cFpgaCrossPointSwitch::GetIndex(int slot, int connectorType, int cage, int inputNo)
{
    if (HwRevision() == 0 || HwRevision() == 2)
        return GetXpIndexRev0(slot, connectorType, cage, inputNo);
    if (HwRevision() != 1)
        return -1;
    const int n = GetXpIndexRev1(slot, connectorType, cage, inputNo);
    // Must come before the comparisons: a free slot also holds -1 and would match an input that
    // has no crosspoint.
    if (n == -1)
        return -1;
    // The result is the slot, not the crosspoint number: with primary 3 and secondary 2, BNC cage
    // 2 gives 1.
    if (n == miPrimary)
        return 0;
    if (n == miSecondary)
        return 1;
    return -1;
}

int cFpgaCrossPointSwitch::SelectableIndex(int slot, int connectorType, int cage, int inputNo)
{
    if (HwRevision() != 1)
        return -1;
    const int n = GetXpIndexRev1(slot, connectorType, cage, inputNo);
    if (n == -1)
        LogInvalid(slot, connectorType, cage, inputNo);
    return n;
}

int cFpgaCrossPointSwitch::SetPrimary(int slot, int connectorType, int cage, int inputNo)
{
    const int n = SelectableIndex(slot, connectorType, cage, inputNo);
    if (n == -1)
        return 1;
    if (n != miPrimary) {
        miPrimary = n;
        // A crosspoint may hold only one slot, so taking it as primary frees the secondary: from
        // primary 3 and secondary 2, setting 2 leaves primary 2 and secondary -1.
        if (n == miSecondary) {
            SITE_WARN("Reseting secondary index %d to %d.", n, n);
            miSecondary = -1;
        }
    }
    return 0;
}

int cFpgaCrossPointSwitch::SetSecondary(int slot, int connectorType, int cage, int inputNo)
{
    const int n = SelectableIndex(slot, connectorType, cage, inputNo);
    if (n == -1)
        return 1;
    // An input that already holds either slot stays where it is, and the call succeeds.
    if (n != miSecondary && n != miPrimary) {
        // A new input fills a free primary slot first, so success does not mean that the secondary
        // was set.
        if (miPrimary == -1)
            return SetPrimary(slot, connectorType, cage, inputNo);
        miSecondary = n;
    }
    return 0;
}

int cFpgaCrossPointSwitch::SetSelectedIndex(int index)
{
    // -1 is refused here; FreeAll, or Select on revision 3, clears the selection.
    if (index == -1)
        return 1;
    miSelected = index;
    return 0;
}

int cFpgaCrossPointSwitch::Select(int slot, int connectorType, int cage, int inputNo)
{
    int index;
    if (HwRevision() == 0 || HwRevision() == 2)
        index = GetXpIndexRev0(slot, connectorType, cage, inputNo);
    else if (HwRevision() == 1)
        index = GetXpIndexRev1(slot, connectorType, cage, inputNo);
    else if (HwRevision() == 3) {
        // Revision 3 has no lookup here, so the selection is cleared and the call succeeds.
        // Revisions outside 0-3, including the initial -1, fail and keep the old selection.
        miSelected = -1;
        return 0;
    } else
        return 1;
    if (index == -1)
        return 1;
    miSelected = index;
    return 0;
}

const char* cFpgaCrossPointSwitch::GetXpName(int number)
{
    switch (number) {
    case 1: return "SFP";
    case 2: return "SDI-2";
    case 3: return "SDI-1";
    default: return "Unk";
    }
}

int cFpgaCrossPointSwitch::ConfigureSpi0()
{
    FpgaRegister reg{kMapSpi0, 0, 0xFFFFFFFFu};
    int rc = RegRead(&reg);
    if (rc != 0) {
        SITE_ERROR("Unable to read GLBL_SPI0_CONFIGURE in FPGA @ 0x%x Mask = 0x%x.", unsigned(kMapSpi0), reg.mask);
        reg.value = 0;
    } else {
        SITE_DEBUG("Read success at FPGA @ 0x%x Mask = 0x%x Value = 0x%0x.", unsigned(kMapSpi0), reg.mask, reg.value);
    }
    // Sets bits 0 and 1, clears bit 2 and keeps the rest: 0x14 becomes 0x13.
    reg.value = (reg.value | 0x3u) & ~0x4u;
    // ORed in, so a failed read is still reported when the write succeeds.
    rc |= RegWrite(&reg);
    return rc;
}
