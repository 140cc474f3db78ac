#include "PagePasscodeSettings.h"

namespace touchdeck {

cPagePasscodeSettings::cPagePasscodeSettings(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_PASSCODE_SETTINGS, QStringLiteral("cPagePasscodeSettings"))
{
}

void cPagePasscodeSettings::sltMenuInfo(const MenuInfo_s* pMenuInfo)
{
    Note("sltMenuInfo");
    (void)pMenuInfo;
}

void cPagePasscodeSettings::sltRecieveMenuInfoData(const char* pText)
{
    // The text carries the passcode: only the call is told.
    Note("sltRecieveMenuInfoData");
    (void)pText;
}

} // namespace touchdeck
