#pragma once
// SDI inputs to the logic's video crosspoints. Revisions 0 and 2 have four
// fixed crosspoints; revision 1 two selectable ones (primary and secondary)
// that follow the source selections. Also prepares the logic's SPI port that
// drives the crosspoint devices (MAP 47).
// Results: 0 on success, 1 on failure.

#include "LogSite.h"
#include "FpgaReg.h"
#include "FpgaSingleton.h"
#include "SettingsTypes.h"

// The board's hardware revision as the service stored it; -1 until then.
// Process state kept by a singleton (-1 again after
// SingletonRegistry::ResetAll).
int32_t& HwRevision();

class cFpgaCrossPointSwitch : public cFpgaReg, public cFpgaSingleton<cFpgaCrossPointSwitch>
{
public:
    cFpgaCrossPointSwitch();

    int GetXpIndexRev0(int slot, int connectorType, int cage, int inputNo);
    int GetXpIndexRev1(int slot, int connectorType, int cage, int inputNo);
    // Crosspoint block of an input (0-3), -1 when it has none.
    int GetIndex(int slot, int connectorType, int cage, int inputNo);
    [[nodiscard]] int SetPrimary(int slot, int connectorType, int cage, int inputNo);
    [[nodiscard]] int SetSecondary(int slot, int connectorType, int cage, int inputNo);
    [[nodiscard]] int SetSelectedIndex(int index);
    [[nodiscard]] int Select(int slot, int connectorType, int cage, int inputNo);
    static const char* GetXpName(int number);
    const char* GetPrimaryName() const { return GetXpName(miPrimary); }
    const char* GetSecondaryName() const { return GetXpName(miSecondary); }
    [[nodiscard]] int ConfigureSpi0();

    int GetPrimary() const { return miPrimary; }
    int GetSecondary() const { return miSecondary; }
    int GetSelected() const { return miSelected; }
    // The player frees slots nobody used in its last pass (no hardware
    // access: the crosspoint devices keep their routing until reused).
    void FreePrimary() { miPrimary = -1; }
    void FreeSecondary() { miSecondary = -1; }
    void FreeAll() { miPrimary = miSecondary = miSelected = -1; }

    SITE_LOG_MEMBERS

private:
    void LogInvalid(int slot, int connectorType, int cage, int inputNo);
    // The block of an input on a revision 1 board (logged when it has none);
    // -1 on other revisions.
    int SelectableIndex(int slot, int connectorType, int cage, int inputNo);

    int32_t miPrimary = -1;
    int32_t miSecondary = -1;
    int32_t miSelected = -1;
};
