#pragma once
// Placeholder of cPageUnitConfig, page PAGE_UNIT_CONFIG: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "UnitRecords.h"

namespace touchdeck {

class cPageUnitConfig : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageUnitConfig(QWidget* parent = nullptr);

signals:
    void sigSetNumMeters(int iMeters);
    void sigSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);

public slots:
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
};

} // namespace touchdeck
