#pragma once
// The "Phase\nConfig" page (page PAGE_PHASE_CONFIG): on which of the eight
// channel pairs the phase indicator shows. The choice is an 8-bit mask (bit
// n-1 for pair n); it arrives with each preset (sltSetPhase) and "Save &&
// Exit" sends it as "FpReqPhaseIndicatorPairs" (decimal text) through the
// page's own publisher; "Cancel && Exit" sends nothing. GUI thread only.

#include "pages/PageBase.h"

#include <QList>

#include <cstdint>
#include <memory>

class QGridLayout;
class SwitchButton;
class cButtonMain;
class cJsonPublishSysCommands;

namespace touchdeck {

class cPhaseConfig : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kPairs = 8;

    explicit cPhaseConfig(QWidget* parent = nullptr);
    ~cPhaseConfig() override;
    // Creates the page's own request publisher (done by the constructor).
    void InitPublisher();

    uint8_t Mask() const { return muMask; }
    SwitchButton* PairSwitch(int pair) const { return mSwitches.value(pair - 1); }
    cButtonMain* SaveButton() const { return mpSave; }
    cButtonMain* CancelButton() const { return mpCancel; }

public slots:
    void sltSetPhase(int iPhaseMask);

private slots:
    void sltCancelExit();
    void sltSaveExit();

private:
    void AddPairSwitch(int pair);
    void ShowMask();

    uint8_t muMask = 0;
    QList<SwitchButton*> mSwitches;
    QGridLayout* mpGrid = nullptr;
    cButtonMain* mpSave = nullptr;
    cButtonMain* mpCancel = nullptr;
    std::unique_ptr<cJsonPublishSysCommands> mpCommands;
};

} // namespace touchdeck
