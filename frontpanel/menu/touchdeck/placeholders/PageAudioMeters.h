#pragma once
// Placeholder of cPageAudioMeters, page PAGE_AUDIO_METERS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"

class cZmqQtPublisher;

namespace touchdeck {

class cPageAudioMeters : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageAudioMeters(QWidget* parent = nullptr);
    void InitPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigMinimizeApp();

private:
    cZmqQtPublisher* mpPublisher = nullptr;
};

} // namespace touchdeck
