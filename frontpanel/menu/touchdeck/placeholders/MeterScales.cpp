/*
 * Keeps a publisher and notes incoming scales and knob turns, without applying a scale or
 * minimizing the app.
 */
#include "MeterScales.h"

namespace touchdeck {

cMeterScales::cMeterScales(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_METER_SCALES, QStringLiteral("cMeterScales"))
{
}

void cMeterScales::InitPublisher(cZmqQtPublisher* pPublisher)
{
    mpPublisher = pPublisher;
    Note("InitPublisher");
}

void cMeterScales::sltSetMeterScale(ScaleInfo_t* pScale)
{
    Note("sltSetMeterScale");
    (void)pScale;
}

void cMeterScales::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // The detail is the signed change of the encoder, or empty for a null event.
    Note("sltLeftBottomRotEncEvt", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

} // namespace touchdeck
