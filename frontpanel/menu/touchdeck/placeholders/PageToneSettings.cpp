/*
 * Notes that tone values arrived without reading them; sigSetToneInfoData isn't emitted from here.
 */
#include "PageToneSettings.h"

namespace touchdeck {

cPageToneSettings::cPageToneSettings(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_SPEAKER_SETTINGS, QStringLiteral("cPageToneSettings"))
{
}

void cPageToneSettings::sltSetValues(ToneControl_s* pTone)
{
    Note("sltSetValues");
    (void)pTone;
}

} // namespace touchdeck
