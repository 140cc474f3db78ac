#pragma once
// Placeholder of cPageOutputConfig, page PAGE_ANALOG_CONFIG: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "ServerRecords.h"

namespace touchdeck {

class cPageOutputConfig : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageOutputConfig(QWidget* parent = nullptr);

public slots:
    void sltSetAnalogReference(AnalogReference_s* pReference);
};

} // namespace touchdeck
