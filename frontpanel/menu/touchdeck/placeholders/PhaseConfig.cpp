/*
 * Placeholder whose one slot reports the mask in decimal: 5 gives "cPhaseConfig::sltSetPhase 5".
 */
#include "PhaseConfig.h"

namespace touchdeck {

cPhaseConfig::cPhaseConfig(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_PHASE_CONFIG, QStringLiteral("cPhaseConfig"))
{
}

void cPhaseConfig::sltSetPhase(int iPhaseMask)
{
    Note("sltSetPhase", QString::number(iPhaseMask));
}

} // namespace touchdeck
