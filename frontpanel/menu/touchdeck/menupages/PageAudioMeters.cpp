/*
 * Does its whole work in showEvent, through the writer that InitPublisher creates once and
 * afterwards only gives another publisher.
 */
#include "PageAudioMeters.h"

#include "JsonPublishFpAppSettings.h"
#include "MqNames.h"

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
    // Minimising comes before the switch message, and the exit comes last, once the screen has
    // been handed over.
    setWindowState(Qt::WindowMinimized);
    emit sigMinimizeApp();
    mpSettings->PublishAppSwitch(mqnames::kAppBarview, true, mqnames::kAppTouchdeck);
    emit sigExitToMainMenu();
}

} // namespace touchdeck
