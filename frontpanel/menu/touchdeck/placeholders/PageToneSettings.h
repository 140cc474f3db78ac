#pragma once
// Placeholder of cPageToneSettings, page PAGE_SPEAKER_SETTINGS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "UnitRecords.h"
#include "shell/PageIndex.h"

namespace touchdeck {

class cPageToneSettings : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageToneSettings(QWidget* parent = nullptr);

signals:
    void sigSetToneInfoData(ToneControl_s* pTone, touchdeck::PageIndex_e ePage);

public slots:
    void sltSetValues(ToneControl_s* pTone);
};

} // namespace touchdeck
