/*
 * Notes that an analog reference arrived; the value is neither read nor kept.
 */
#include "PageOutputConfig.h"

namespace touchdeck {

cPageOutputConfig::cPageOutputConfig(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_ANALOG_CONFIG, QStringLiteral("cPageOutputConfig"))
{
}

void cPageOutputConfig::sltSetAnalogReference(AnalogReference_s* pReference)
{
    Note("sltSetAnalogReference");
    (void)pReference;
}

} // namespace touchdeck
