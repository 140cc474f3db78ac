#pragma once
// Placeholder of cMeterScales, page PAGE_METER_SCALES: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseHwmMessages.h"
#include "ScaleInfo.h"

class cZmqQtPublisher;

namespace touchdeck {

class cMeterScales : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cMeterScales(QWidget* parent = nullptr);
    void InitPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigMinimizeApp();

public slots:
    void sltSetMeterScale(ScaleInfo_t* pScale);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);

private:
    cZmqQtPublisher* mpPublisher = nullptr;
};

} // namespace touchdeck
