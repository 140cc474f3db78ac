#pragma once
// Placeholder of cPageToneMeters, page PAGE_SPEAKER_OPTIONS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseHwmMessages.h"
#include "UnitRecords.h"
#include "shell/PageIndex.h"

namespace touchdeck {

class cPageToneMeters : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageToneMeters(QWidget* parent = nullptr);

signals:
    void sigSetToneInfoData(ToneControl_s* pTone, touchdeck::PageIndex_e ePage);

public slots:
    void sltSetValues(ToneControl_s* pTone);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
};

} // namespace touchdeck
