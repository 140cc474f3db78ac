#pragma once
// Placeholder of cPageHDMISettings, page PAGE_HDMI_SETTINGS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "UnitRecords.h"

namespace touchdeck {

class cPageHDMISettings : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageHDMISettings(QWidget* parent = nullptr);

signals:
    void sigSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

public slots:
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
};

} // namespace touchdeck
