#pragma once
// Placeholder of cLoudnessSettings, page PAGE_LOUDNESS_SETTINGS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "LoudnessRecords.h"

namespace touchdeck {

class cLoudnessSettings : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cLoudnessSettings(QWidget* parent = nullptr);

signals:
    void sigFpLoudConfig(LoudnessConfig_t* pConfig);

public slots:
    void sltSetLoudnessConfig(LoudnessConfig_t* pConfig);
};

} // namespace touchdeck
