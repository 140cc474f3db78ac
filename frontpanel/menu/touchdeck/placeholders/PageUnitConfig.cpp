/*
 * Stands in for the page: its slot reports each call with the page number through Note and leaves
 * the record unread.
 */
#include "PageUnitConfig.h"

namespace touchdeck {

cPageUnitConfig::cPageUnitConfig(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_UNIT_CONFIG, QStringLiteral("cPageUnitConfig"))
{
}

void cPageUnitConfig::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage)
{
    Note("sltSetUnitSettings", QString::number(ePage));
    (void)pUnitSettings;
}

} // namespace touchdeck
