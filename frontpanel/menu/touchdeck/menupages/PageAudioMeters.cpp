#include "PageAudioMeters.h"

#include "JsonPublishFpAppSettings.h"

namespace touchdeck {

cPageAudioMeters::cPageAudioMeters(QWidget* parent)
    : cPageBase(parent)
{
}

void cPageAudioMeters::InitPublisher(cZmqQtPublisher* pPublisher)
{
    if (mpSettings == nullptr)
        mpSettings = new cJsonPublishFpAppSettings(this);
    mpSettings->pPub = pPublisher;
}

void cPageAudioMeters::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    // The writer stops the program without its publisher.
    if (mpSettings == nullptr || mpSettings->pPub == nullptr)
        return;
    setWindowState(Qt::WindowMinimized);
    emit sigMinimizeApp();
    mpSettings->PublishAppSwitch("Barview", true, "Touchdeck");
    emit sigExitToMainMenu();
}

} // namespace touchdeck
