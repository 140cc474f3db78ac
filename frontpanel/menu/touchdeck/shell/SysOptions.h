#pragma once
// The System Options sub-menu (page 6): network settings, reboot, update,
// factory reset, system details and passcode settings. The passcode
// settings button is never disabled by the lock.

#include "SubMenuPage.h"

namespace touchdeck {

class cSysOptions : public cSubMenuPage
{
    Q_OBJECT

public:
    explicit cSysOptions(QWidget* parent = nullptr);

signals:
    void sigMinimizeApp();

public slots:
    void sltExitToNetworkSettings();
    void sltExitToFactoryReset();
    void sltExitToSystemUpdate();
    void sltExitToSystemReboot();
    void sltExitToSysInfo();
    void sltExitToPasscodeSettings();
};

} // namespace touchdeck
