#pragma once
// Placeholder of cPhaseConfig, page PAGE_PHASE_CONFIG: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"

namespace touchdeck {

class cPhaseConfig : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPhaseConfig(QWidget* parent = nullptr);

public slots:
    void sltSetPhase(int iPhaseMask);
};

} // namespace touchdeck
