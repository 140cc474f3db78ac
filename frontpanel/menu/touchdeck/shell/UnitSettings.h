#pragma once
// The Unit Settings sub-menu (page 5): speaker options, meter scales, unit
// configuration, phase configuration and analogue configuration. The
// speaker settings and HDMI pages have exits here but no button.

#include "SubMenuPage.h"

namespace touchdeck {

class cUnitSettings : public cSubMenuPage
{
    Q_OBJECT

public:
    explicit cUnitSettings(QWidget* parent = nullptr);

public slots:
    void sltSwitchSpeakers();
    void sltSwitchSpeakerSettings();
    void sltExitToMeterScales();
    void sltExitToLcdSettings();
    void sltExitToPhaseConfig();
    void sltExitToHDMISettings();
    void sltExitToOutputConfig();
};

} // namespace touchdeck
