/*
 * Turns knob events on the transparent video page into signals that hide the video and leave the
 * page. A press only marks mbPushSeen; the release acts on it. A hold acts at once and marks
 * mbHeld, so that its release does not count as a push too.
 */
#include "PageVideoScreen.h"

#include "FpConsole.h"
#include "JsonParseHwmMessages.h"
#include "JsonPublishFpAppSettings.h"
#include "MqNames.h"
#include "UnitRecords.h"

#include <QBrush>
#include <QPalette>

namespace barview {

cPageVideoScreen::cPageVideoScreen(QWidget* parent)
    : cVideoPageBase(parent)
{
    setGeometry(0, 0, 320, 240);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    setPalette(pal);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0);"));
    ShowBackground(false);
}

cPageVideoScreen::~cPageVideoScreen() = default;

void cPageVideoScreen::SetPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageVideoScreen::SetPublisher");
    // The writer is made once, as a child of the page; a later call only swaps its publisher.
    if (mpAppSettings == nullptr)
        mpAppSettings = new cJsonPublishFpAppSettings(this);
    mpAppSettings->pPub = publisher;
}

void cPageVideoScreen::sltSetUnitSettings(UnitSettings_s* settings, uint)
{
    if (settings != nullptr)
        SetOsdMode(settings->OSDVideoInfo);
}

void cPageVideoScreen::sltLeftBottomRotEncEvt(RotaryEncEvent_t* event)
{
    // Events are dropped while the page is hidden, so turns and pushes meant for another page do
    // not end this one.
    if (event == nullptr || IsPageHidden() || !isVisible())
        return;
    // A press with a turn in the same event (CountChange 1, say) is not marked.
    if (event->SwitchChange == mqencoder::kSwitchPressed && event->CountChange == 0) {
        mbPushSeen = true;
    } else if (event->SwitchChange == mqencoder::kSwitchHeld) {
        mbHeld = true;
        emit sigShowVideo(false);
        // Without a writer the switch is not published, but the page is still left.
        if (mpAppSettings != nullptr)
            mpAppSettings->PublishAppSwitch(mqnames::kAppTouchdeck, true, mqnames::kAppBarview);
        emit sigExitToMainMenu();
        emit sigExitToPage(1);
    } else if (event->SwitchChange == mqencoder::kSwitchReleased && event->CountChange == 0) {
        if (mbHeld) {
            // The hold has already left the page, so its release emits nothing.
            mbHeld = false;
        } else if (mbPushSeen) {
            mbPushSeen = false;
            emit sigShowVideo(false);
            emit sigExitToPage(1);
        }
    }
}

void cPageVideoScreen::sltShowVideo() {}

void cPageVideoScreen::sltCancelExit() {}

} // namespace barview
