#pragma once
// Placeholder of cPagePasscodeSettings, page PAGE_PASSCODE_SETTINGS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "MenuInfo.h"

namespace touchdeck {

class cPagePasscodeSettings : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPagePasscodeSettings(QWidget* parent = nullptr);

signals:
    void sigSetPasscode(bool bApply);
    void sigNewPassword(QString passcode);

public slots:
    void sltMenuInfo(const MenuInfo_s* pMenuInfo);
    void sltRecieveMenuInfoData(const char* pText);
};

} // namespace touchdeck
