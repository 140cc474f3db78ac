/*
 * Notes tone values and knob turns without acting on them.
 */
#include "PageToneMeters.h"

namespace touchdeck {

cPageToneMeters::cPageToneMeters(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_SPEAKER_OPTIONS, QStringLiteral("cPageToneMeters"))
{
}

void cPageToneMeters::sltSetValues(ToneControl_s* pTone)
{
    Note("sltSetValues");
    (void)pTone;
}

void cPageToneMeters::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // A null event leaves the detail empty instead of being read.
    Note("sltLeftBottomRotEncEvt", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

} // namespace touchdeck
