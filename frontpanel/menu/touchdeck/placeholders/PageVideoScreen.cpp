/*
 * Stands in for the page: its slots report their calls through Note and read none of the records
 * or strings behind their pointers, so a null pointer does no harm here.
 */
#include "PageVideoScreen.h"

namespace touchdeck {

cPageVideoScreen::cPageVideoScreen(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_VIDEO, QStringLiteral("cPageVideoScreen"))
{
}

void cPageVideoScreen::sltSetParamRotarySourceName(const char* pName)
{
    Note("sltSetParamRotarySourceName");
    (void)pName;
}

void cPageVideoScreen::sltSourceRecalled(const PresetRecall_s* pRecall)
{
    Note("sltSourceRecalled");
    (void)pRecall;
}

void cPageVideoScreen::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    Note("sltPresetRecalled");
    (void)pRecall;
}

void cPageVideoScreen::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage)
{
    Note("sltSetUnitSettings", QString::number(ePage));
    (void)pUnitSettings;
}

void cPageVideoScreen::sltSetSDIStatus(const char* pStatus)
{
    Note("sltSetSDIStatus");
    (void)pStatus;
}

void cPageVideoScreen::sltVideoStatus(bool bEnabled)
{
    // Sends "0" rather than nothing for false, because Note drops an empty detail.
    Note("sltVideoStatus", bEnabled ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace touchdeck
