/*
 * Notes that a loudness configuration arrived without reading it; sigFpLoudConfig isn't emitted
 * from here.
 */
#include "LoudnessSettings.h"

namespace touchdeck {

cLoudnessSettings::cLoudnessSettings(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_LOUDNESS_SETTINGS, QStringLiteral("cLoudnessSettings"))
{
}

void cLoudnessSettings::sltSetLoudnessConfig(LoudnessConfig_t* pConfig)
{
    Note("sltSetLoudnessConfig");
    (void)pConfig;
}

} // namespace touchdeck
