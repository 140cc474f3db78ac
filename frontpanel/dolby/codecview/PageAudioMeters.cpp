/*
 * Uses the act of being shown as a command: showEvent asks the window to minimise, publishes the
 * switch to Barview and then leaves for the main menu.
 */
#include "PageAudioMeters.h"

#include "FpConsole.h"
#include "JsonPublishFpAppSettings.h"
#include "Logger.h"
#include "MqNames.h"

cPageAudioMeters::cPageAudioMeters(QWidget* parent)
    : cPageBase(parent)
{
    Logger::GetInstance();
}

void cPageAudioMeters::InitPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageAudioMeters::InitPublisher");
    // The wrapper is made once; a later call only replaces the publisher it sends through.
    if (mpPublisher == nullptr)
        mpPublisher = new cJsonPublishFpAppSettings(this);
    mpPublisher->pPub = publisher;
}

void cPageAudioMeters::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    if (mpPublisher == nullptr)
        return;
    Logger::Fprintf(stdout, "%s|%u| Exiting to Main Menu.\\n", "PageAudioMeters.cpp", unsigned(__LINE__));
    emit sigMinimizeApp();
    mpPublisher->PublishAppSwitch(mqnames::kAppBarview, true, mqnames::kAppCodecview);
    emit sigExitToMainMenu();
}
