/*
 * Notes the page index that came with unit settings and leaves the settings unread;
 * sigSetUnitSettings isn't emitted from here.
 */
#include "PageHDMISettings.h"

namespace touchdeck {

cPageHDMISettings::cPageHDMISettings(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_HDMI_SETTINGS, QStringLiteral("cPageHDMISettings"))
{
}

void cPageHDMISettings::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage)
{
    Note("sltSetUnitSettings", QString::number(ePage));
    (void)pUnitSettings;
}

} // namespace touchdeck
