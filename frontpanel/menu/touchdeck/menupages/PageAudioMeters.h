#pragma once
// The audio meters hand-over page (page 22): an empty page standing for the
// meter displays. Showing it hands the screen to the meter display program
// ("Switch" {"AppName":"Barview","Show":true,"SourceAppName":"Touchdeck"}),
// minimises the menu and sends the menu back to its main page at once, so
// the page itself is never seen. Before InitPublisher it does nothing and
// stays shown. GUI thread only.

#include "pages/PageBase.h"

class cJsonPublishFpAppSettings;
class cZmqQtPublisher;

namespace touchdeck {

class cPageAudioMeters : public cPageBase
{
    Q_OBJECT

public:
    explicit cPageAudioMeters(QWidget* parent = nullptr);
    // The page's settings writer on this publisher ("TouchdeckPub.ipc").
    void InitPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigMinimizeApp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    cJsonPublishFpAppSettings* mpSettings = nullptr;
};

} // namespace touchdeck
